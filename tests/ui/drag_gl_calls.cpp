// The running window dragged by real X input (XTest), with the attribute calls counted by a
// preloaded library (gl_call_count_preload.cpp): during a drag no glVertex*, glColor* or
// glNormal* call is made per point of the grid. The calls of a frame (the few values set
// directly, such as the colour at the frame's start) are as many for a grid of 10 x 10 as
// for one of 1023 x 1023, whatever the draw method and the drag.
#include "support/real_input_window.h"

#include <dlfcn.h>

#include <map>
#include <utility>

namespace morlaine::test {
namespace {

using CountsFn = void (*)(long *, long *, long *, int);

struct Counts {
    long Frames = 0, PerFrameMost = 0, All = 0;
};

// The preload's counts since the last reset, and a fresh start.
Counts TakeCounts() {
    static const auto fn =
        reinterpret_cast<CountsFn>(dlsym(RTLD_DEFAULT, "morlaine_gl_attribute_calls"));
    Counts c;
    if (fn != nullptr)
        fn(&c.Frames, &c.PerFrameMost, &c.All, 1);
    return c;
}

class DragGLCallsTest : public RealInputWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RealInputWindowTest::SetUp());
        ASSERT_NE(dlsym(RTLD_DEFAULT, "morlaine_gl_attribute_calls"), nullptr)
            << "the counting library is not preloaded";
        // Every attribute the arrays can carry: faces and wires, colours and normals.
        QTest::mouseClick(Button("FaceWireButton"), Qt::LeftButton);
        if (!Plot().ColourBands)
            QTest::mouseClick(Button("TexButton"), Qt::LeftButton);
        if (!Plot().Lighting)
            QTest::mouseClick(Button("LightButton"), Qt::LeftButton);
        ASSERT_TRUE(Plot().ShowFaces && Plot().ShowWires && Plot().ColourBands && Plot().Lighting);
    }
    void UseGrid(int n) {
        for (const char *count : {"XnbrSegs", "YnbrSegs"}) {
            TypeInto(Field(count), QString::number(n));
            QTest::keyClick(Field(count), Qt::Key_Return);
        }
        ASSERT_EQ(Plot().Xsegs, n);
        ASSERT_EQ(Plot().Ysegs, n);
    }
    void UseMethod(int method) {
        for (int k = 0; k < 2 && Plot().DrawMethod != method; ++k)
            QTest::mouseClick(Button("SpeedButton2"), Qt::LeftButton);
        ASSERT_EQ(Plot().DrawMethod, method);
    }

    // The counts of a drag of 100 pixels along (ux, uy) from the widget's centre: from the
    // press until a frame after the release, once the value has moved and the release's
    // frame is drawn.
    Counts Drag(QWidget *widget, int ux, int uy, double (*value)(const PlotState &)) {
        const QPoint start = widget->mapToGlobal(widget->rect().center());
        input.MoveTo(start.x(), start.y());
        input.Settle(50);
        const double before = value(Plot());
        const int pressed = form->SetupGL()->SwapCount();
        TakeCounts();
        input.Press(1);
        input.Settle(20);
        for (int i = 1; i <= 4; ++i)
            input.MoveTo(start.x() + ux * 25 * i, start.y() + uy * 25 * i);
        input.Sync();
        // The moved value drawn at least once while the button is held.
        EXPECT_TRUE(WorkUntil(
            [&] { return value(Plot()) != before && form->SetupGL()->SwapCount() > pressed; },
            60000));
        input.Release(1);
        input.Sync();
        EXPECT_TRUE(WorkUntil([&] { return !form->Tracker().Active; }, 60000));
        const int released = form->SetupGL()->SwapCount();
        form->SetupGL()->Redraw();
        EXPECT_TRUE(WorkUntil([&] { return form->SetupGL()->SwapCount() > released; }, 60000));
        input.Settle(50);
        return TakeCounts();
    }
};

double RotZ(const PlotState &p) {
    return p.ViewRotZ;
}
double ParamU(const PlotState &p) {
    return p.ParamU;
}

TEST_F(DragGLCallsTest, DragFramesMakeNoCallPerPointOfTheGrid) {
    // The most attribute calls of one frame, by draw method and drag, on the smallest grid;
    // a call per point would make them 10 000 times as many on the largest.
    std::map<std::pair<int, bool>, long> small;
    for (const int n : {10, 1023}) {
        ASSERT_NO_FATAL_FAILURE(UseGrid(n));
        for (const int method : {0, 1}) {
            ASSERT_NO_FATAL_FAILURE(UseMethod(method));
            for (const bool onView : {true, false}) {
                SCOPED_TRACE(std::to_string(n) + " segments, method " + std::to_string(method) +
                             (onView ? ", view drag" : ", field drag"));
                const Counts c = onView ? Drag(form->SetupGL(), 1, 0, RotZ)
                                        : Drag(Field("UEdit"), 0, -1, ParamU);
                EXPECT_GE(c.Frames, 2); // one while held, one after the release
                // The library sees the calls: white starts every frame.
                EXPECT_GT(c.PerFrameMost, 0);
                if (n == 10)
                    small[{method, onView}] = c.PerFrameMost;
                else
                    EXPECT_EQ(c.PerFrameMost, (small[{method, onView}]));
            }
        }
    }
}

} // namespace
} // namespace morlaine::test
