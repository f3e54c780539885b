// Long drags through the event loop: the view and a field wired to the handlers the way the
// main window wires them, the real pointer moved about a thousand times, the surface
// resampled on a 1023 x 1023 grid. Moves that arrive while a resample runs must not be
// worked off one by one.
#include "support/drag_fixture.h"

#include <QMouseEvent>

namespace morlaine {
namespace {

using test::DragFixture;

// Forwards the mouse events of the view and the fields to the handlers.
class Wiring : public QObject {
public:
    Wiring(TDragHandlers &drags, QWidget *view) : Drags(drags), View(view) {}

    bool eventFilter(QObject *object, QEvent *event) override {
        auto *widget = static_cast<QWidget *>(object);
        const DragKind kind = widget == View ? DragKind::View : DragKind::Field;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *press = static_cast<QMouseEvent *>(event);
            TMouseWarp::Point at;
            platform::ScreenPositionOf(press->globalPosition(), at.X, at.Y);
            Drags.MouseDown(kind, widget, press->button(), at);
            break;
        }
        case QEvent::MouseMove:
            ++Moves;
            Drags.MouseMove(kind, widget);
            break;
        case QEvent::MouseButtonRelease: {
            const auto button = static_cast<QMouseEvent *>(event)->button();
            Drags.MouseUp(kind, button);
            break;
        }
        default:
            break;
        }
        return false;
    }

    int Moves = 0;

private:
    TDragHandlers &Drags;
    QWidget *View;
};

class LongDragTest : public DragFixture {
protected:
    static constexpr int MoveCount = 1000;
    static constexpr int MovesPerBatch = 50;
    static constexpr int Batches = MoveCount / MovesPerBatch;

    void SetUp() override {
        DragFixture::SetUp();
        CompileFormula(DefaultFormula, Plot->Code);
        ASSERT_EQ(Engine.EvalStatus, 0);
        Plot->Xsegs = MaxSegs;
        Plot->Ysegs = MaxSegs;
        Host.OnComputeSurface = [this] { SampleSurface(*Plot); };
    }

    // Moves the real pointer MoveCount times, up and down by 3 pixels and drifting right,
    // letting the event loop run after every batch as a busy program would.
    void Wiggle(int x0, int y0) {
        for (int i = 1; i <= MoveCount; ++i) {
            const int phase = i % 200;
            const int y = y0 + 3 * (phase < 100 ? phase : 200 - phase);
            QCursor::setPos(x0 + i / 10, y);
            if (i % MovesPerBatch == 0) {
                QCoreApplication::processEvents();
            }
        }
    }
};

TEST_F(LongDragTest, FieldDragFinishesAndLeavesTheTrackerIdle) {
    QLineEdit *u = Edit("UEdit");
    Wiring wiring(Drags, View);
    u->installEventFilter(&wiring);

    const QPoint start = u->mapToGlobal(QPoint(10, 10));
    QCursor::setPos(start);
    QTest::mousePress(u, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(Warp.Active);
    Wiggle(start.x(), start.y());
    // The last position: 1000 % 200 == 0, so back at the start height.
    const double expected = 5.0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return wiring.Moves > 0 && Plot->ParamU == expected; }));
    const int resamples = Host.Count("ComputeSurface");
    EXPECT_GE(resamples, 1);
    EXPECT_LE(resamples, Batches + 2) << "queued moves were worked off one by one";

    QTest::mouseRelease(u, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(Host.Count("ComputeSurface"), resamples + 1);
    u->removeEventFilter(&wiring);
}

TEST_F(LongDragTest, ViewDragFinishesAndLeavesTheTrackerIdle) {
    Wiring wiring(Drags, View);
    View->installEventFilter(&wiring);
    // Each frame costs a resample here, standing in for a slow redraw.
    Host.OnRedraw = [this] { SampleSurface(*Plot); };
    const QPoint start = View->mapToGlobal(QPoint(100, 100));
    QCursor::setPos(start);
    QTest::mousePress(View, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(Warp.Active);
    Wiggle(start.x(), start.y());
    const int travel = MoveCount / 10; // pixels the wiggle ends from its start
    const double expectedRotZ = 45.0 - travel / 5.0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Plot->ViewRotZ == expectedRotZ; }));
    EXPECT_EQ(Plot->ViewRotX, 60.0);
    const int frames = Host.Count("Redraw");
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, Batches + 2);

    QTest::mouseRelease(View, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    View->removeEventFilter(&wiring);
}

} // namespace
} // namespace morlaine
