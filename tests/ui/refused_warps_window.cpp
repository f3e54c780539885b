// The running window on a display that ignores pointer warps (run with the no-warp library
// preloaded): drags past a screen edge stay bounded by it instead of running away.
#include "support/real_input_window.h"

#include <cstdlib>
#include <cstring>

namespace morlaine::test {
namespace {

class RefusedWarpWindowTest : public RealInputWindowTest {
protected:
    void SetUp() override {
        const char *preload = std::getenv("LD_PRELOAD");
        ASSERT_TRUE(preload != nullptr && std::strstr(preload, "no_warp") != nullptr)
            << "run with the no-warp library preloaded";
        RealInputWindowTest::SetUp();
    }
    // Presses on the widget's centre and moves by (ux, uy) pixels, moves times, with the
    // program working between moves; returns the press point.
    QPoint DragBy(QWidget *widget, int ux, int uy, int moves) {
        const QPoint start = widget->mapToGlobal(widget->rect().center());
        input.MoveTo(start.x(), start.y());
        input.Settle(50);
        input.Press(1);
        input.Settle(50);
        for (int i = 0; i < moves; ++i) {
            input.MoveBy(ux, uy);
            input.Settle(5);
        }
        input.Settle(200);
        return start;
    }
};

TEST_F(RefusedWarpWindowTest, AFieldDraggedPastTheTopEdgeStopsAtIt) {
    TLabeledEdit *u = Field("UEdit");
    const QPoint start = DragBy(u, 0, -5, 150); // 750 pixels up, past the top edge
    EXPECT_EQ(QCursor::pos().y(), 0);
    EXPECT_EQ(form->Tracker().OffsetY, 0);
    EXPECT_NEAR(Plot().ParamU, 5.0 + start.y() * 0.005, 1e-12);
}

TEST_F(RefusedWarpWindowTest, TheViewHeldAtTheLeftEdgeStopsTurning) {
    const QPoint start = DragBy(form->SetupGL(), -5, 0, 300);
    EXPECT_EQ(QCursor::pos().x(), 0);
    EXPECT_EQ(form->Tracker().OffsetX, 0);
    EXPECT_EQ(Plot().ViewRotZ, 45.0 + start.x() / 5.0);
}

} // namespace
} // namespace morlaine::test
