// The pointer warp tracker with the real pointer of the X server.
#include "input/mouse_warp.h"
#include "platform/capture.h"
#include "platform/pointer.h"
#include "platform/screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Travels and places in the failures' messages as x,y.
void PrintTo(const QPoint &p, std::ostream *out) {
    *out << p.x() << "," << p.y();
}

namespace morlaine {
namespace {

void PointerTo(int x, int y) {
    QCursor::setPos(x, y);
    ASSERT_EQ(QCursor::pos(), QPoint(x, y));
}

class MouseWarpTest : public ::testing::Test {
protected:
    TMouseWarp Warp{};
    std::unique_ptr<QWidget> Capturer;
    std::unique_ptr<QWidget> Other;
    int W = 0;
    int H = 0;

    void SetUp() override {
        Capturer = std::make_unique<QWidget>();
        Capturer->setGeometry(100, 100, 300, 200);
        Other = std::make_unique<QWidget>();
        Other->setGeometry(500, 100, 300, 200);
        Capturer->show();
        Other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Capturer.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Other.get()));
        Warp.Init();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        W = screen.width();
        H = screen.height();
    }

    void TearDown() override {
        Warp.Stop();
        if (QWidget *holder = QWidget::mouseGrabber()) {
            holder->releaseMouse();
        }
    }
};

TEST_F(MouseWarpTest, InitTakesThePrimaryScreenSize) {
    EXPECT_EQ(Warp.ScreenWidth, W);
    EXPECT_EQ(Warp.ScreenHeight, H);
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(Warp.OffsetX, 0);
    EXPECT_EQ(Warp.OffsetY, 0);
}

TEST_F(MouseWarpTest, NoDeltaOutsideADrag) {
    int32_t dx = 7;
    int32_t dy = -7;
    EXPECT_FALSE(Warp.GetDelta(dx, dy)) << "before any Start";
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    PointerTo(200, 200);
    Warp.Start(Capturer.get());
    PointerTo(0, 0); // wrapped by the next call: offsets become non-zero
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    Warp.Stop();
    EXPECT_EQ(Warp.OffsetX, 0);
    EXPECT_EQ(Warp.OffsetY, 0);
    dx = 7;
    dy = -7;
    EXPECT_FALSE(Warp.GetDelta(dx, dy)) << "after Stop";
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(MouseWarpTest, StartCapturesAndStopReleases) {
    PointerTo(150, 150);
    Warp.Start(Capturer.get());
    EXPECT_TRUE(Warp.Active);
    EXPECT_EQ(Warp.CaptureWnd, Capturer.get());
    EXPECT_EQ(Warp.StartPos.X, 150);
    EXPECT_EQ(Warp.StartPos.Y, 150);
    EXPECT_EQ(QWidget::mouseGrabber(), Capturer.get());
    Warp.Stop();
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// Each step puts the pointer somewhere and calls GetDelta once.
struct WarpStep {
    QPoint Pointer; // where the pointer is put before the call
    QPoint Delta;   // travel reported
    QPoint After;   // where the pointer is after the call
    QPoint Offsets; // OffsetX, OffsetY after the call
};

struct WarpCase {
    std::string Name;
    // Written with the screen size W x H, known at run time.
    QPoint (*Start)(int W, int H);
    std::vector<WarpStep> (*Steps)(int W, int H);
};

const WarpCase WarpCases[] = {
    {"ParkedAtTheOriginWrapsTwiceInOneCall", [](int, int) { return QPoint(100, 100); },
     [](int W, int H) {
         return std::vector<WarpStep>{
             {{0, 0}, {-W + W - 2 - 100, -H + H - 2 - 100}, {W - 2, H - 2}, {-W, -H}},
         };
     }},
    {"LeftEdgeFromTen", [](int, int) { return QPoint(10, 500); },
     [](int W, int) {
         return std::vector<WarpStep>{
             {{5, 500}, {-5, 0}, {5, 500}, {0, 0}},
             {{0, 500}, {-12, 0}, {W - 2, 500}, {-W, 0}},
             // The move the warp itself causes reports the same travel.
             {{W - 2, 500}, {-12, 0}, {W - 2, 500}, {-W, 0}},
             {{W - 100, 500}, {-110, 0}, {W - 100, 500}, {-W, 0}},
             {{0, 500}, {-W - 12, 0}, {W - 2, 500}, {-2 * W, 0}},
         };
     }},
    {"RightEdgeAddsTwo", [](int W, int) { return QPoint(W - 11, 300); },
     [](int W, int) {
         return std::vector<WarpStep>{
             {{W - 1, 300}, {W + 1 - (W - 11), 0}, {1, 300}, {W, 0}},
             {{20, 300}, {W + 20 - (W - 11), 0}, {20, 300}, {W, 0}},
         };
     }},
    {"TopAndBottomEdges", [](int, int) { return QPoint(600, 10); },
     [](int, int H) {
         return std::vector<WarpStep>{
             {{600, 0}, {0, -12}, {600, H - 2}, {0, -H}},
             {{600, H - 1}, {0, -9}, {600, 1}, {0, 0}},
             {{600, H - 1}, {0, H + 1 - 10}, {600, 1}, {0, H}},
         };
     }},
};

std::string WarpCaseName(const ::testing::TestParamInfo<WarpCase> &param) {
    return param.param.Name;
}

class MouseWarpTable : public MouseWarpTest, public ::testing::WithParamInterface<WarpCase> {};

TEST_P(MouseWarpTable, ReportsTravelWithWraps) {
    const WarpCase &c = GetParam();
    const QPoint start = c.Start(W, H);
    PointerTo(start.x(), start.y());
    Warp.Start(Capturer.get());
    ASSERT_TRUE(Warp.Active);
    int index = 0;
    for (const WarpStep &step : c.Steps(W, H)) {
        SCOPED_TRACE("step " + std::to_string(index++));
        PointerTo(step.Pointer.x(), step.Pointer.y());
        int32_t dx = 0;
        int32_t dy = 0;
        ASSERT_TRUE(Warp.GetDelta(dx, dy));
        EXPECT_EQ(QPoint(dx, dy), step.Delta);
        EXPECT_EQ(QCursor::pos(), step.After);
        EXPECT_EQ(QPoint(Warp.OffsetX, Warp.OffsetY), step.Offsets);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MouseWarpTable, ::testing::ValuesIn(WarpCases), WarpCaseName);

// A window system that ignores warps: the same moves give the plain travel, held at the
// screen edge, and the offsets never change however often the edge is met.
class RefusedWarpTable : public MouseWarpTable {
protected:
    void SetUp() override {
        MouseWarpTable::SetUp();
        platform::InjectRefusedPointerWarps(true);
    }
    void TearDown() override {
        platform::InjectRefusedPointerWarps(false);
        MouseWarpTable::TearDown();
    }
};

TEST_P(RefusedWarpTable, ReportsTheTravelBoundedByTheEdges) {
    const WarpCase &c = GetParam();
    const QPoint start = c.Start(W, H);
    PointerTo(start.x(), start.y());
    Warp.Start(Capturer.get());
    ASSERT_TRUE(Warp.Active);
    int index = 0;
    for (const WarpStep &step : c.Steps(W, H)) {
        SCOPED_TRACE("step " + std::to_string(index++));
        PointerTo(step.Pointer.x(), step.Pointer.y());
        for (int again = 0; again < 5; ++again) { // resting on the edge piles nothing up
            int32_t dx = 0;
            int32_t dy = 0;
            ASSERT_TRUE(Warp.GetDelta(dx, dy));
            EXPECT_EQ(QPoint(dx, dy), step.Pointer - start);
            EXPECT_EQ(QCursor::pos(), step.Pointer);
            EXPECT_EQ(QPoint(Warp.OffsetX, Warp.OffsetY), QPoint(0, 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWarpTable, ::testing::ValuesIn(WarpCases), WarpCaseName);

// The screens change during a drag: the hand moves the pointer to Hand, the monitors become
// After (as the window system has them; a hook stands for the server's change), and the
// server puts the pointer at Server (where a smaller screen takes it in). The travel at the
// change is the hand's; the pointer lands where the tracker left it (wrapped off an edge),
// and the hand's next move Then counts on from there.
struct ScreenChangeCase {
    const char *Name;
    std::initializer_list<platform::ScreenRect> Before;
    QPoint Press;
    QPoint Hand;
    std::initializer_list<platform::ScreenRect> After;
    QPoint Server;
    QPoint AtChange; // travel reported at the change
    QPoint Landed;   // where the pointer is after that call
    QPoint Then;     // the hand's move from there
    QPoint AtRest;   // travel reported then
};

const ScreenChangeCase ScreenChangeCases[] = {
    {"ShrinksUnderThePointer",
     {{0, 0, 1280, 1024}},
     {600, 400},
     {600, 838},
     {{0, 0, 1024, 768}},
     {600, 767},
     {0, 438},
     {600, 1},
     {0, 100},
     {0, 538}},
    {"ShrinksOnBothAxes",
     {{0, 0, 1280, 1024}},
     {500, 500},
     {1100, 850},
     {{0, 0, 1024, 768}},
     {1023, 767},
     {600, 350},
     {1, 1},
     {100, 50},
     {700, 400}},
    {"ShrinksLeavingThePointerInside",
     {{0, 0, 1280, 1024}},
     {300, 300},
     {400, 350},
     {{0, 0, 1024, 768}},
     {400, 350},
     {100, 50},
     {400, 350},
     {0, 100},
     {100, 150}},
    {"Grows",
     {{0, 0, 1024, 768}},
     {500, 300},
     {500, 600},
     {{0, 0, 1280, 1024}},
     {500, 600},
     {0, 300},
     {500, 600},
     {0, 300},
     {0, 600}},
    {"TheMonitorOfTheDragGoes",
     {{0, 0, 640, 1024}, {640, 0, 640, 1024}},
     {900, 500},
     {1000, 500},
     {{0, 0, 640, 1024}},
     {639, 500},
     {100, 0},
     {1, 500},
     {50, 0},
     {150, 0}},
    {"AMonitorComesBeside",
     {{0, 0, 640, 1024}},
     {300, 300},
     {400, 300},
     {{0, 0, 640, 1024}, {640, 0, 640, 1024}},
     {450, 300},
     {150, 0},
     {450, 300},
     {50, 0},
     {200, 0}},
};

std::string ScreenChangeName(const ::testing::TestParamInfo<ScreenChangeCase> &param) {
    return param.param.Name;
}

class ScreenChangeTable : public MouseWarpTest,
                          public ::testing::WithParamInterface<ScreenChangeCase> {
protected:
    void TearDown() override {
        platform::InjectScreens(false);
        MouseWarpTest::TearDown();
    }
};

TEST_P(ScreenChangeTable, TheServersMoveOfThePointerIsNoTravel) {
    ASSERT_GE(W, 1280);
    ASSERT_GE(H, 1024);
    const ScreenChangeCase &c = GetParam();
    platform::InjectScreens(true, c.Before);
    PointerTo(c.Press.x(), c.Press.y());
    Warp.Start(Capturer.get());
    ASSERT_TRUE(Warp.Active);
    int32_t dx = 0;
    int32_t dy = 0;
    PointerTo(c.Hand.x(), c.Hand.y());
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    EXPECT_EQ(QPoint(dx, dy), c.Hand - c.Press) << "before the change";

    platform::InjectScreens(true, c.After);
    PointerTo(c.Server.x(), c.Server.y());
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    EXPECT_EQ(QPoint(dx, dy), c.AtChange) << "at the change";
    EXPECT_EQ(QCursor::pos(), c.Landed);

    const QPoint next = c.Landed + c.Then;
    PointerTo(next.x(), next.y());
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    EXPECT_EQ(QPoint(dx, dy), c.AtRest) << "after the change";
}

// The button comes up right after the change, before any move is handled (no button is held
// on this display, so GetDelta with the event's position takes it as the release): the
// release where the server put the pointer counts the hand's travel alone; a release event
// sent before the change counts from where the hand was.
TEST_P(ScreenChangeTable, AReleaseRightAfterTheChangeCountsTheHandsTravel) {
    ASSERT_GE(W, 1280);
    ASSERT_GE(H, 1024);
    const ScreenChangeCase &c = GetParam();
    for (const bool sentBefore : {false, true}) {
        SCOPED_TRACE(sentBefore ? "sent before the change" : "sent after it");
        platform::InjectScreens(true, c.Before);
        PointerTo(c.Press.x(), c.Press.y());
        Warp.Start(Capturer.get());
        ASSERT_TRUE(Warp.Active);
        int32_t dx = 0;
        int32_t dy = 0;
        PointerTo(c.Hand.x(), c.Hand.y());
        ASSERT_TRUE(Warp.GetDelta(dx, dy));
        platform::InjectScreens(true, c.After);
        PointerTo(c.Server.x(), c.Server.y());
        const QPoint at = sentBefore ? c.Hand : c.Server;
        ASSERT_TRUE(Warp.GetDelta({at.x(), at.y()}, dx, dy));
        EXPECT_EQ(QPoint(dx, dy), sentBefore ? c.Hand - c.Press : c.AtChange);
        Warp.Stop();
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, ScreenChangeTable, ::testing::ValuesIn(ScreenChangeCases),
                         ScreenChangeName);

TEST_F(MouseWarpTest, StartDuringADragStopsItFirst) {
    PointerTo(300, 300);
    Warp.Start(Capturer.get());
    PointerTo(0, 300);
    int32_t dx = 0;
    int32_t dy = 0;
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    ASSERT_EQ(Warp.OffsetX, -W);

    Warp.Start(Other.get()); // pointer now at W - 2
    EXPECT_TRUE(Warp.Active);
    EXPECT_EQ(Warp.OffsetX, 0);
    EXPECT_EQ(Warp.CaptureWnd, Other.get());
    EXPECT_EQ(Warp.StartPos.X, W - 2);
    EXPECT_EQ(QWidget::mouseGrabber(), Other.get());
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(MouseWarpTest, StopTwiceReleasesOnce) {
    PointerTo(300, 300);
    Warp.Start(Capturer.get());
    Warp.Stop();
    // A capture taken by someone else after the drag is not the tracker's to release.
    Other->grabMouse();
    Warp.Stop();
    EXPECT_EQ(QWidget::mouseGrabber(), Other.get());
    EXPECT_FALSE(Warp.Active);
}

// Where the window system carries out a warp only inside the window under the pointer
// (XWayland), the drag wraps at the window's edges, with the window's size as the jump, and
// the cursor is hidden from the start of the drag to its end.
TEST_F(MouseWarpTest, OnXWaylandTheDragWrapsAtTheWindowsEdgesWithTheCursorHidden) {
    platform::InjectXWayland(true, true);
    // Capturer's client area: 300 x 200 at 100, 100.
    const QPoint origin = Capturer->mapToGlobal(QPoint(0, 0));
    const int left = origin.x();
    const int right = left + 299;
    PointerTo(left + 150, origin.y() + 50);
    Warp.Start(Capturer.get());
    EXPECT_TRUE(platform::PointerHiddenForDrag());
    EXPECT_EQ(QGuiApplication::overrideCursor() != nullptr &&
                  QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor,
              true);
    EXPECT_EQ(Warp.ScreenLeft, left);
    EXPECT_EQ(Warp.ScreenWidth, 300);
    EXPECT_EQ(Warp.ScreenHeight, 200);
    PointerTo(right, origin.y() + 50);
    int32_t dx = 0;
    int32_t dy = 0;
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    EXPECT_EQ(dx, 151) << "the way to the window's last pixel and 2";
    EXPECT_EQ(QCursor::pos(), QPoint(left + 1, origin.y() + 50));
    EXPECT_EQ(Warp.OffsetX, 300);
    PointerTo(left + 11, origin.y() + 50);
    ASSERT_TRUE(Warp.GetDelta(dx, dy));
    EXPECT_EQ(dx, 161);
    Warp.Stop();
    EXPECT_FALSE(platform::PointerHiddenForDrag());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    platform::InjectXWayland(false, false);

    // On a plain X server the pointer stays visible and the screen's edges count.
    PointerTo(left + 150, origin.y() + 50);
    Warp.Start(Capturer.get());
    EXPECT_FALSE(platform::PointerHiddenForDrag());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Warp.ScreenWidth, W);
    Warp.Stop();
}

} // namespace
} // namespace morlaine
