// The main window's life beside other windows: the About box handing the keyboard back as
// it closes, and the window destroyed from outside the program.
#include "ui/about_dialog.h"

#include <QPushButton>

#include "support/real_input_window.h"

// Xlib's name for the first mouse button clashes with the About box's button.
#undef Button1

namespace morlaine::test {
namespace {

using WindowLife = RealInputWindowTest;

// With no window manager to hand the focus on, the control that had the keyboard gets it
// back when the About box closes, by its button or by its close box.
TEST_F(WindowLife, TheAboutBoxClosedGivesTheKeyboardBack) {
    for (const bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "the close box" : "the Close button");
        TLabeledEdit *u = Field("UEdit");
        Focus(u);
        ASSERT_EQ(QApplication::focusWidget(), u);
        const auto click = [this](QWidget *w) {
            const QPoint at = w->mapToGlobal(w->rect().center());
            input.MoveTo(at.x(), at.y());
            input.Settle(50);
            input.Press(1);
            input.Release(1);
            input.Settle(100);
        };
        click(Button("SpeedButton1"));
        TaboutDlg *about = form->AboutDialog();
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        if (byCloseBox)
            about->close();
        else
            click(about->Button1());
        ASSERT_TRUE(WorkUntil([&] { return !about->isVisible(); }, 5000));
        EXPECT_TRUE(WorkUntil([&] { return QApplication::focusWidget() == u; }, 5000))
            << "the keyboard goes nowhere";
        EXPECT_TRUE(form->isActiveWindow());
        // Typing reaches the field.
        u->selectAll();
        input.Key('7');
        EXPECT_TRUE(WorkUntil([&] { return u->text() == QStringLiteral("7"); }, 5000));
    }
}

// A window destroyed by another client (a kill of the window, a crashed window manager)
// ends the program as a close does: the window is closed, and the program with it.
TEST_F(WindowLife, DestroyedFromOutsideItClosesAsAClose) {
    XDestroyWindow(input.Connection(), form->winId());
    input.Sync();
    EXPECT_TRUE(WorkUntil([&] { return !form->isVisible(); }, 5000));
}

} // namespace
} // namespace morlaine::test
