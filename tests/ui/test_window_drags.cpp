// Drags in the real window: the view's and the fields' mouse events reach the drag
// handlers, which read the real pointer through the tracker.
#include "main_form_fixture.h"

#include <QCursor>

namespace morlaine::testing_support {
namespace {

class WindowDragTest : public MainFormTest {
protected:
    // Presses a button on a widget with the real pointer over the press point, moves the
    // real pointer by (dx, dy) and delivers the move, then releases.
    static void Drag(QWidget *widget, Qt::MouseButton button, int dx, int dy) {
        const QPoint local = widget->rect().center();
        const QPoint global = widget->mapToGlobal(local);
        QCursor::setPos(global);
        QTest::mousePress(widget, button, Qt::NoModifier, local);
        QCursor::setPos(global + QPoint(dx, dy));
        QTest::mouseMove(widget, local + QPoint(dx, dy));
        QApplication::processEvents();
        QTest::mouseRelease(widget, button, Qt::NoModifier, local + QPoint(dx, dy));
        QApplication::processEvents();
    }
};

TEST_F(WindowDragTest, LeftDragOnTheViewTurnsThePlotWithoutResampling) {
    const int runs = form->SampleRuns();
    Drag(form->SetupGL(), Qt::LeftButton, 150, 100);
    EXPECT_EQ(Plot().ViewRotZ, 45.0 - 150.0 / 5.0);
    EXPECT_EQ(Plot().ViewRotX, 60.0 - 100.0 / 5.0);
    EXPECT_EQ(Plot().ViewDist, 30.0);
    EXPECT_EQ(form->SampleRuns(), runs);
    EXPECT_FALSE(form->Tracker().Active);
}

TEST_F(WindowDragTest, RightDragOnTheViewMovesTheEye) {
    Drag(form->SetupGL(), Qt::RightButton, 0, 50);
    EXPECT_EQ(Plot().ViewDist, 35.0);
    EXPECT_EQ(Plot().ViewRotZ, 45.0);
    EXPECT_FALSE(form->Tracker().Active);
}

TEST_F(WindowDragTest, DraggingAFieldUpScrubsItsValueAndResamples) {
    TLabeledEdit *u = Field("UEdit");
    Focus(u); // leaving the formula box resamples on its own
    const int runs = form->SampleRuns();
    Drag(u, Qt::LeftButton, 0, -100);
    EXPECT_EQ(Plot().ParamU, 5.5);
    EXPECT_EQ(VariableValue(SlotU), 5.5);
    EXPECT_EQ(Str(u->text()), "     5.500");
    // One resampling for the move ("Dynamic change" is on) and one at the release.
    EXPECT_EQ(form->SampleRuns(), runs + 2);
    EXPECT_EQ(Str(form->Status()), "OK.");
    EXPECT_FALSE(form->Tracker().Active);
}

TEST_F(WindowDragTest, WithDynamicChangeOffAFieldDragResamplesOnlyAtTheRelease) {
    QTest::mouseClick(Button("DynaChg"), Qt::LeftButton);
    ASSERT_FALSE(Plot().DynamicChange);
    Focus(Field("XnbrSegs"));
    const int runs = form->SampleRuns();
    Drag(Field("XnbrSegs"), Qt::LeftButton, 0, 6);
    EXPECT_EQ(form->SampleRuns(), runs + 1);
}

} // namespace
} // namespace morlaine::testing_support
