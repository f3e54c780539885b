// Drags in the real window: the view's and the fields' mouse events reach the drag
// handlers, which read the real pointer through the tracker.
#include "support/main_form_fixture.h"
#include "support/real_input.h"

#include <QClipboard>
#include <QCursor>
#include <QWindow>

namespace morlaine::test {
namespace {

using WindowDragTest = MainFormTest;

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
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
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

// The right and middle buttons scrub too; the field's own use of them (a context menu at
// the right button's press, pasting the selection at the middle button's release) stays out
// of the drag.
TEST_F(WindowDragTest, RightAndMiddleButtonsScrubAFieldToo) {
    QGuiApplication::clipboard()->setText(QStringLiteral("7"), QClipboard::Selection);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button == Qt::RightButton ? "right" : "middle");
        TLabeledEdit *w = Field("WEdit");
        Focus(w);
        w->setText(QStringLiteral("     1.000"));
        Drag(w, button, 0, -100);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(Plot().ParamW, 1.1);
        EXPECT_EQ(Str(w->text()), "     1.100");
        EXPECT_FALSE(form->Tracker().Active);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
}

TEST_F(WindowDragTest, WithDynamicChangeOffAFieldDragResamplesOnlyAtTheRelease) {
    QTest::mouseClick(Button("DynaChg"), Qt::LeftButton);
    ASSERT_FALSE(Plot().DynamicChange);
    Focus(Field("XnbrSegs"));
    const int runs = form->SampleRuns();
    Drag(Field("XnbrSegs"), Qt::LeftButton, 0, 6);
    EXPECT_EQ(form->SampleRuns(), runs + 1);
}

// A long drag on the full grid with "Dynamic change" on: about a thousand real pointer moves,
// which the window system merges while a resampling or a frame is under way. The drag
// ends where the pointer ends, and the tracker is idle afterwards.
class LongWindowDragTest : public WindowDragTest {
protected:
    void SetUp() override {
        WindowDragTest::SetUp();
        for (const char *count : {"XnbrSegs", "YnbrSegs"}) {
            TypeInto(Field(count), "1023");
            QTest::keyClick(Field(count), Qt::Key_Tab);
        }
        ASSERT_EQ(Plot().Xsegs, 1023);
        ASSERT_EQ(Plot().Ysegs, 1023);
    }

    // Presses on the widget, walks the real pointer 1000 steps along a zigzag that ends
    // (dx, dy) away from the press point, then releases.
    static void LongDrag(QWidget *widget, int dx, int dy) {
        const QPoint local = widget->rect().center();
        const QPoint global = widget->mapToGlobal(local);
        // The button is held at the X server (real input), as the motion that follows is
        // real: a move that arrives with no button held would end the drag.
        RealInput input;
        QCursor::setPos(global);
        input.Settle(50);
        input.Press(1);
        input.Settle(50);
        constexpr int Steps = 1000;
        for (int k = 1; k <= Steps; ++k) {
            const int wobble = (k % 40 < 20 ? k % 20 : 20 - k % 20) * 3;
            QCursor::setPos(global + QPoint(dx * k / Steps + wobble, dy * k / Steps - wobble));
            if (k % 10 == 0)
                QApplication::processEvents();
        }
        QCursor::setPos(global + QPoint(dx, dy));
        input.Settle(100);
        input.Release(1);
        input.Settle(100);
    }
};

TEST_F(LongWindowDragTest, ViewDragEndsWhereThePointerEnds) {
    LongDrag(form->SetupGL(), 200, -100);
    EXPECT_EQ(Plot().ViewRotZ, 45.0 - 200.0 / 5.0);
    EXPECT_EQ(Plot().ViewRotX, 60.0 + 100.0 / 5.0);
    EXPECT_FALSE(form->Tracker().Active);
}

TEST_F(LongWindowDragTest, FieldDragResamplesTheFullGridAndEndsWhereThePointerEnds) {
    TLabeledEdit *v = Field("VEdit");
    Focus(v);
    const int runs = form->SampleRuns();
    LongDrag(v, 0, -200);
    EXPECT_EQ(Plot().ParamV, 2.0 + 2.0 * 200.0 / 1000.0);
    EXPECT_EQ(VariableValue(SlotV), Plot().ParamV);
    EXPECT_GT(form->SampleRuns(), runs + 1);
    EXPECT_EQ(Str(form->Status()), "OK.");
    EXPECT_FALSE(form->Tracker().Active);
}

} // namespace
} // namespace morlaine::test
