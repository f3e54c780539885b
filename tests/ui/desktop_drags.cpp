// Drags with real X input on the desktops people have: a screen scaled by the toolkit, a
// second monitor, a monitor of another scale. The program runs on an X server of its own
// (desktop.sh), described by the environment:
//   MORLAINE_TEST_SCREEN  the monitor the window is on, in pixels: "WxH+L+T"
//   MORLAINE_TEST_MONITOR its name, when the desktop has several (the primary otherwise)
//   MORLAINE_TEST_RATIO   the scale the toolkit draws at there
//   MORLAINE_TEST_RESIZE  two sizes "WxH WxH": after the window is shown, each drag first
//                         changes the screen's size to the next of them (the monitor is
//                         then the whole screen at that size)
// Every drag runs into one edge of that monitor, landing on its last pixel at once or
// creeping onto it pixel by pixel, and goes on past it; the travel counted is 1100 pixels,
// each wrap adding 2 (the pointer lands one pixel inside the opposite edge).
// On a desktop whose screen can change its size (MORLAINE_TEST_RESIZE set), drags also run
// while the screen shrinks under the pointer or grows: the X server's move of the pointer
// into a smaller screen is no travel of the hand.
#include "platform/pointer.h"
#include "support/real_input_window.h"

#include <QProcess>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace morlaine::test {
namespace {

constexpr int Travel = 1100;

enum class Target { U, View };
enum class Edge { Right, Left, Top, Bottom };
enum class Gait { Landing, Creep };

struct DesktopDrag {
    Target On;
    Edge Into;
    Gait Pace;
    // At rest: U's text, or the view's angles.
    const char *Text = nullptr;
    double RotZ = 0;
    double RotX = 0;
};

const DesktopDrag Drags[] = {
    {Target::U, Edge::Bottom, Gait::Landing, "    -0.500"},
    {Target::U, Edge::Bottom, Gait::Creep, "    -0.500"},
    {Target::U, Edge::Top, Gait::Landing, "    10.500"},
    {Target::U, Edge::Top, Gait::Creep, "    10.500"},
    {Target::View, Edge::Right, Gait::Landing, nullptr, 45.0 - 220.0, 60.0},
    {Target::View, Edge::Right, Gait::Creep, nullptr, 45.0 - 220.0, 60.0},
    {Target::View, Edge::Left, Gait::Landing, nullptr, 45.0 + 220.0, 60.0},
    {Target::View, Edge::Left, Gait::Creep, nullptr, 45.0 + 220.0, 60.0},
    {Target::View, Edge::Top, Gait::Landing, nullptr, 45.0, 60.0 + 220.0},
    {Target::View, Edge::Top, Gait::Creep, nullptr, 45.0, 60.0 + 220.0},
    {Target::View, Edge::Bottom, Gait::Landing, nullptr, 45.0, 60.0 - 220.0},
    {Target::View, Edge::Bottom, Gait::Creep, nullptr, 45.0, 60.0 - 220.0},
};

std::string DragName(const ::testing::TestParamInfo<DesktopDrag> &info) {
    const char *const on[] = {"U", "View"};
    const char *const edge[] = {"Right", "Left", "Top", "Bottom"};
    const char *const gait[] = {"Landing", "Creep"};
    const DesktopDrag &d = info.param;
    return std::string(on[static_cast<int>(d.On)]) + "_" + edge[static_cast<int>(d.Into)] + "_" +
           gait[static_cast<int>(d.Pace)];
}

struct Rect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

bool ScreenOfTheTest(Rect &r) {
    const char *text = std::getenv("MORLAINE_TEST_SCREEN");
    return text != nullptr &&
           std::sscanf(text, "%dx%d+%d+%d", &r.Width, &r.Height, &r.Left, &r.Top) == 4;
}

// The main window filling its monitor, with real X input beside it.
class DesktopWindow {
protected:
    // Shows the window on the monitor of the test.
    void ShowWindow() {
        ASSERT_TRUE(input.Ready()) << "no XTest on this display";
        StartEngine();
        form = std::make_unique<TMainForm>();
        // The window fills its monitor, as the program's maximised window does.
        const QScreen *on = QGuiApplication::primaryScreen();
        if (const char *name = std::getenv("MORLAINE_TEST_MONITOR")) {
            for (const QScreen *s : QGuiApplication::screens())
                on = s->name() == QLatin1String(name) ? s : on;
            ASSERT_EQ(on->name(), QLatin1String(name)) << "the toolkit has no such screen";
        }
        if (const char *ratio = std::getenv("MORLAINE_TEST_RATIO")) {
            ASSERT_EQ(on->devicePixelRatio(), std::atof(ratio)) << "the desktop's scale";
        }
        form->setGeometry(on->geometry());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        input.Settle(100);
    }

    // Gives the screen the size w x h and lets the program run until the toolkit has it.
    void ChangeScreenSize(int w, int h) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xrandr"),
                                    {QStringLiteral("-s"), QStringLiteral("%1x%2").arg(w).arg(h)}),
                  0);
        ASSERT_TRUE(WorkUntil(
            [&] { return QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, w, h); },
            5000))
            << "the toolkit did not see the new size";
        screen = {0, 0, w, h};
    }

    void HideWindow() {
        input.ReleaseAllButtons();
        input.Settle(50);
        form.reset();
    }

    QPoint Pointer() {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        Display *d = input.Connection();
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
        return {x, y};
    }

    // Moves along the drag's axis to coordinate c (the other coordinate kept), as one
    // motion event, and lets the program handle it.
    void MoveAlong(bool horizontal, QPoint &at, int c) {
        (horizontal ? at.rx() : at.ry()) = c;
        input.MoveTo(at.x(), at.y());
        input.Settle(10);
    }

    // The pixel at the middle of a widget.
    static QPoint MiddleOf(const QWidget *widget) {
        TMouseWarp::Point p;
        EXPECT_TRUE(platform::ScreenPositionOf(
            widget->mapToGlobal(QPointF(widget->rect().center())), p.X, p.Y));
        return {p.X, p.Y};
    }

    Rect screen;
    RealInput input;
    std::unique_ptr<TMainForm> form;
};

class DesktopDragTest : public DesktopWindow, public ::testing::TestWithParam<DesktopDrag> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ScreenOfTheTest(screen)) << "MORLAINE_TEST_SCREEN is not set";
        ShowWindow();
        if (::testing::Test::HasFatalFailure())
            return;
        if (const char *sizes = std::getenv("MORLAINE_TEST_RESIZE")) {
            // The program runs on while the screen takes another size.
            static int resizes = 0;
            Rect next;
            char first[32] = {};
            char second[32] = {};
            ASSERT_EQ(std::sscanf(sizes, "%31s %31s", first, second), 2);
            ASSERT_EQ(std::sscanf(resizes++ % 2 == 0 ? first : second, "%dx%d", &next.Width,
                                  &next.Height),
                      2);
            ChangeScreenSize(next.Width, next.Height);
            if (::testing::Test::HasFatalFailure())
                return;
            form->setGeometry(QGuiApplication::primaryScreen()->geometry());
            input.Settle(200);
        }
    }
    void TearDown() override { HideWindow(); }
};

TEST_P(DesktopDragTest, TheTravelPastTheEdgeCountsWhole) {
    const DesktopDrag &drag = GetParam();
    QWidget *widget = drag.On == Target::U ? static_cast<QWidget *>(form->Field("UEdit"))
                                           : static_cast<QWidget *>(form->SetupGL());
    ASSERT_NE(widget, nullptr);
    const QPoint middle = MiddleOf(widget);
    const TMouseWarp::Point press{middle.x(), middle.y()};

    const bool horizontal = drag.Into == Edge::Right || drag.Into == Edge::Left;
    const int sign = drag.Into == Edge::Right || drag.Into == Edge::Bottom ? 1 : -1;
    const int edge = drag.Into == Edge::Right  ? screen.Left + screen.Width - 1
                     : drag.Into == Edge::Left ? screen.Left
                     : drag.Into == Edge::Top  ? screen.Top
                                               : screen.Top + screen.Height - 1;
    const int from = horizontal ? press.X : press.Y;
    const int toEdge = (edge - from) * sign;
    ASSERT_GT(toEdge, 30) << "the press is too near the edge";
    ASSERT_LT(toEdge + 2, Travel) << "the drag would not reach the edge";

    QPoint at(press.X, press.Y);
    input.MoveTo(at.x(), at.y());
    input.Settle(50);
    input.Press(1);
    input.Settle(50);
    // The drag counts from the press's own pixel.
    ASSERT_TRUE(form->Tracker().Active);
    EXPECT_EQ(form->Tracker().StartPos.X, press.X);
    EXPECT_EQ(form->Tracker().StartPos.Y, press.Y);
    // Towards the edge in steps of 25 pixels; then onto its last pixel at once, or the last
    // ten pixels one at a time.
    const int approach = drag.Pace == Gait::Landing ? 25 : 10;
    for (int d = 25; d < toEdge - approach; d += 25)
        MoveAlong(horizontal, at, from + sign * d);
    if (drag.Pace == Gait::Creep) {
        for (int c = (horizontal ? at.x() : at.y()) + sign; c != edge; c += sign)
            MoveAlong(horizontal, at, c);
    }
    MoveAlong(horizontal, at, edge);
    ASSERT_TRUE(WorkUntil(
        [&] {
            const QPoint p = Pointer();
            return (horizontal ? p.x() : p.y()) != edge;
        },
        2000))
        << "the drag stopped at the edge";
    // The pointer is one pixel inside the opposite edge; the travel counted so far is the
    // way to the edge and 2.
    at = Pointer();
    const int wrapped = horizontal ? at.x() : at.y();
    const int rest = Travel - (toEdge + 2);
    for (int d = 25; d < rest; d += 25)
        MoveAlong(horizontal, at, wrapped + sign * d);
    MoveAlong(horizontal, at, wrapped + sign * rest);
    input.Settle(300);

    const auto expectAtRest = [&](const char *when) {
        if (drag.On == Target::U) {
            EXPECT_EQ(Str(form->Field("UEdit")->text()), drag.Text) << when;
        } else {
            EXPECT_EQ(form->Plot().ViewRotZ, drag.RotZ) << when;
            EXPECT_EQ(form->Plot().ViewRotX, drag.RotX) << when;
        }
    };
    expectAtRest("at rest, the button held");
    input.Release(1);
    input.Settle(100);
    expectAtRest("after the release");
    EXPECT_FALSE(form->Tracker().Active);
}

INSTANTIATE_TEST_SUITE_P(Table, DesktopDragTest, ::testing::ValuesIn(Drags), DragName);

// A drag during which the screen changes its size: the hand travels Way, the screen goes
// from Before to After with the button held, and the hand travels Way again from wherever
// the pointer is then. A smaller screen takes the pointer in (the X server moves it); the
// travel counted is the hand's alone, twice Way. When the hand's last move is still queued
// at the change, the toolkit may merge it with the server's move, which then reports the
// hand's place no more: the travel at the change is that of the last place the program
// saw or of the hand's last place, and the second Way adds to it exactly.
struct ScreenChange {
    Target On;
    QSize Before;
    QSize After;
    QPoint Way;
    // Whether the hand's last move of the first Way is still queued, not yet handled by
    // the program, when the screen changes (as in a program busy drawing).
    bool Queued = false;
};

const ScreenChange Changes[] = {
    {Target::U, {1280, 1024}, {1024, 768}, {0, 400}, false},
    {Target::U, {1280, 1024}, {1024, 768}, {0, 400}, true},
    {Target::U, {1024, 768}, {1280, 1024}, {0, 250}, false},
    {Target::U, {1024, 768}, {1280, 1024}, {0, 250}, true},
    {Target::View, {1280, 1024}, {1024, 768}, {600, 350}, false},
    {Target::View, {1280, 1024}, {1024, 768}, {600, 350}, true},
    {Target::View, {1280, 1024}, {1024, 768}, {-200, 300}, false},
    {Target::View, {1024, 768}, {1280, 1024}, {200, 200}, false},
    {Target::View, {1024, 768}, {1280, 1024}, {200, 200}, true},
};

void PrintTo(const ScreenChange &c, std::ostream *out) {
    *out << (c.On == Target::U ? "U" : "view") << " " << c.Before.width() << "x"
         << c.Before.height() << " to " << c.After.width() << "x" << c.After.height() << " way "
         << c.Way.x() << "," << c.Way.y() << (c.Queued ? ", the last move queued" : "");
}

std::string ChangeName(const ::testing::TestParamInfo<ScreenChange> &info) {
    const ScreenChange &c = info.param;
    const bool shrinks = c.After.width() < c.Before.width();
    return std::string(c.On == Target::U ? "U" : "View") + (shrinks ? "_Shrinks" : "_Grows") +
           (c.Queued ? "_Queued_" : "_") + std::to_string(info.index);
}

class ScreenChangeDragTest : public DesktopWindow, public ::testing::TestWithParam<ScreenChange> {
protected:
    void SetUp() override {
        if (std::getenv("MORLAINE_TEST_RESIZE") == nullptr)
            GTEST_SKIP() << "this desktop's screen keeps its size";
        ChangeScreenSize(GetParam().Before.width(), GetParam().Before.height());
        if (::testing::Test::HasFatalFailure())
            return;
        ShowWindow();
    }
    void TearDown() override { HideWindow(); }

    // The number of steps Walk takes for way.
    static int StepsOf(QPoint way) {
        return std::max({1, (std::abs(way.x()) + 24) / 25, (std::abs(way.y()) + 24) / 25});
    }

    // Moves the pointer by way from at, in steps of at most 25 pixels on each axis, letting
    // the program handle each; the last one only reaches the X server when lastQueued.
    // Returns the last step.
    QPoint Walk(QPoint at, QPoint way, bool lastQueued = false) {
        const int steps = StepsOf(way);
        for (int i = 1; i <= steps; ++i) {
            input.MoveTo(at.x() + way.x() * i / steps, at.y() + way.y() * i / steps);
            if (i == steps && lastQueued)
                input.Sync();
            else
                input.Settle(10);
        }
        return way - way * (steps - 1) / steps;
    }

    // Whether the program shows the travel: U's value from 5, or the view's angles.
    bool Shows(const ScreenChange &c, QPoint travel) const {
        if (c.On == Target::U) {
            return Str(form->Field("UEdit")->text()) ==
                   Str(QString::asprintf("%10.3f", 5.0 - travel.y() * 0.005));
        }
        return form->Plot().ViewRotZ == 45.0 - travel.x() / 5.0 &&
               form->Plot().ViewRotX == 60.0 - travel.y() / 5.0;
    }
    std::string Shown(const ScreenChange &c) const {
        if (c.On == Target::U)
            return Str(form->Field("UEdit")->text());
        return std::to_string(form->Plot().ViewRotZ) + ", " + std::to_string(form->Plot().ViewRotX);
    }
};

TEST_P(ScreenChangeDragTest, TheServersMoveOfThePointerIsNoTravel) {
    const ScreenChange &c = GetParam();
    QWidget *widget = c.On == Target::U ? static_cast<QWidget *>(form->Field("UEdit"))
                                        : static_cast<QWidget *>(form->SetupGL());
    ASSERT_NE(widget, nullptr);
    const QPoint press = MiddleOf(widget);
    const QPoint turn = press + c.Way;
    const QRect before(QPoint(0, 0), c.Before);
    const QRect after(QPoint(0, 0), c.After);
    ASSERT_TRUE(before.adjusted(1, 1, -1, -1).contains(turn)) << "the way runs into an edge";
    if (c.After.width() < c.Before.width()) {
        ASSERT_FALSE(after.contains(turn)) << "the smaller screen would hold the pointer";
    }

    input.MoveTo(press.x(), press.y());
    input.Settle(50);
    input.Press(1);
    input.Settle(50);
    ASSERT_TRUE(form->Tracker().Active);
    Walk(press, c.Way, c.Queued);
    if (!c.Queued) {
        input.Settle(100);
        EXPECT_TRUE(Shows(c, c.Way)) << "before the change: " << Shown(c);
    }

    ChangeScreenSize(c.After.width(), c.After.height());
    input.Settle(300);
    // The travel at the change is the hand's: the whole way when the program handled every
    // move before it. A move still queued at the change reaches the program together with
    // the server's move of the pointer, which the toolkit folds into one (and on a loaded
    // machine more than the last step can still be queued): the travel is then that of the
    // last place the program saw, one of the walk's steps, never the server's move.
    QPoint first = c.Way;
    if (c.Queued) {
        const int steps = StepsOf(c.Way);
        for (int k = 1; k <= steps && !Shows(c, first); ++k)
            first = QPoint(c.Way.x() * (steps - k) / steps, c.Way.y() * (steps - k) / steps);
        if (!Shows(c, first))
            first = c.Way;
    }
    EXPECT_TRUE(Shows(c, first)) << "at the change: " << Shown(c);
    const QPoint moved = Pointer();
    ASSERT_TRUE(after.contains(moved));
    if (c.After.width() < c.Before.width()) {
        EXPECT_NE(moved, turn) << "the X server left the pointer where it was";
    }

    // On from the pointer's new place; the second way must not run into an edge.
    ASSERT_TRUE(after.adjusted(1, 1, -1, -1).contains(moved + c.Way))
        << "the second way runs into an edge from " << moved.x() << "," << moved.y();
    Walk(moved, c.Way);
    input.Settle(300);
    EXPECT_TRUE(Shows(c, first + c.Way)) << "at rest, the button held: " << Shown(c);
    input.Release(1);
    input.Settle(100);
    EXPECT_TRUE(Shows(c, first + c.Way)) << "after the release: " << Shown(c);
    EXPECT_FALSE(form->Tracker().Active);
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenChangeDragTest, ::testing::ValuesIn(Changes), ChangeName);

} // namespace
} // namespace morlaine::test
