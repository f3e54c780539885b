// The About dialog driven as a real window: layout, reference card, read-only memo,
// closing that only hides, and showing again in the state it was left.
#include "ui/about_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace morlaine {
namespace {

// The reference card, line by line, blanks included.
const char *const kReferenceCard[] = {
    "Operators:",
    "+ : addition.",
    "= : equal (return 0.0 or 1.0 eg. boolean)",
    "- : substraction.",
    "^ : power.",
    "* : multiplication.",
    "/ : division.",
    "< : lesser than (boolean).",
    "<=: lesser or equal (boolean).",
    "> : greater than (boolean).",
    ">=: greater or equal (boolean).",
    "<>: not equal (boolean).",
    "& : min operator.",
    "| : max operator.",
    "@ : a kind of xor.",
    "",
    "Functions:",
    "abs   : absolute value.",
    "sqr   : squared.",
    "sqrt  : square root.",
    "int   : integer part.",
    "frac  : fractional part.",
    "rnd   : random.",
    "ln    : neperean logarithm.",
    "log   : decimal logarithm.",
    "exp   : exponentiation.",
    "sgn   : sign.",
    "",
    "Hyperbolic functions and their inverses:",
    "sh",
    "ch",
    "th",
    "coth",
    "arsh",
    "arch",
    "arth",
    "arcoth",
    "",
    "Trigonometric functions and their inverses:",
    "sin",
    "cos",
    "tg",
    "cotg",
    "arsin",
    "arcos",
    "artg",
    "arcotg",
    "",
};

// Each test gets its own dialog, held by value and destroyed with the fixture. Closing must
// therefore never delete it, or the fixture would destroy the same object a second time.
class AboutDialogTest : public testing::Test {
protected:
    // Waits for the window to be exposed, not for it to be active, so a test that depends on
    // keyboard focus has to wait for activation as well. A failed assertion here returns from this
    // helper only; the calling test goes on.
    void ShowAndWait() {
        dlg.show();
        dlg.raise();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    TaboutDlg dlg;
};

// Reads the dialog before it is ever shown, so the position is the one the dialog set and not one
// chosen by a window manager. Equal minimum and maximum sizes are what fix the size.
TEST_F(AboutDialogTest, WindowSettings) {
    EXPECT_EQ(dlg.objectName(), "aboutDlg");
    EXPECT_EQ(dlg.windowTitle(), "About");
    EXPECT_FALSE(dlg.isVisible()) << "created hidden";
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.size(), QSize(280, 407));
    EXPECT_EQ(dlg.minimumSize(), QSize(280, 407));
    EXPECT_EQ(dlg.maximumSize(), QSize(280, 407));
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dlg.pos(), QPoint(287, 143));
}

// Geometry is relative to the parent widget, so the check that the dialog is the direct parent is
// what gives the rectangles their meaning.
TEST_F(AboutDialogTest, ControlsInPlace) {
    const struct {
        QWidget *widget;
        const char *name;
        QRect geometry;
    } controls[] = {
        {dlg.Bevel1(), "Bevel1", QRect(17, 16, 248, 81)},
        {dlg.Memo1(), "Memo1", QRect(16, 104, 249, 265)},
        {dlg.Button1(), "Button1", QRect(160, 376, 105, 25)},
    };
    for (const auto &c : controls) {
        // Asserted rather than expected, because the next lines dereference the pointer.
        ASSERT_NE(c.widget, nullptr) << c.name;
        EXPECT_EQ(c.widget->objectName(), c.name);
        EXPECT_EQ(c.widget->parentWidget(), &dlg) << c.name;
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
    }
    EXPECT_EQ(dlg.Bevel1()->frameShape(), QFrame::Box);
    EXPECT_EQ(dlg.Bevel1()->frameShadow(), QFrame::Sunken);

    QLabel *title = dlg.Label1();
    EXPECT_EQ(title->objectName(), "Label1");
    EXPECT_EQ(title->text(), "Morlaine R 0.02");
    EXPECT_EQ(title->pos(), QPoint(56, 24));
    // The width of the text depends on the font in use, so the label is compared with its own size
    // hint instead of fixed numbers.
    EXPECT_EQ(title->size(), title->sizeHint()) << "sized to its text";

    EXPECT_EQ(dlg.Button1()->text(), "Close");
    EXPECT_EQ(dlg.findChild<QWidget *>("Bevel1"), dlg.Bevel1());
    EXPECT_EQ(dlg.findChild<QWidget *>("Memo1"), dlg.Memo1());
}

TEST_F(AboutDialogTest, ReferenceCardLineByLine) {
    const QTextDocument *doc = dlg.Memo1()->document();
    const int expected = static_cast<int>(std::size(kReferenceCard));
    // This must stop the test on a mismatch: the loop below indexes the card by block number and
    // would run past its end if the document had more blocks. The card's empty last entry stands
    // for the empty block that follows a final line break.
    ASSERT_EQ(doc->blockCount(), expected);
    int line = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++line) {
        EXPECT_EQ(block.text().toStdString(), kReferenceCard[line]) << "line " << line + 1;
    }
}

TEST_F(AboutDialogTest, MemoIsReadOnlyButSelectableAndScrollable) {
    ShowAndWait();
    QPlainTextEdit *memo = dlg.Memo1();
    const QString before = memo->toPlainText();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    // Only the lengths are compared: selectedText() puts a paragraph separator where toPlainText()
    // has a newline, one character for one, so the strings differ while their sizes agree.
    EXPECT_EQ(memo->textCursor().selectedText().size(), before.size()) << "Ctrl+A selects all";
    // The whole text is still selected here, so a single key taken as an edit would erase or
    // replace all of it and show in the comparison below.
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClicks(memo, "typed");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), before);

    // Calls cut() directly, past the key handling, with a fresh selection so that there is
    // something to remove.
    memo->selectAll();
    memo->cut();
    EXPECT_EQ(memo->toPlainText(), before);

    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0) << "the card is longer than the box";
}

TEST_F(AboutDialogTest, CloseButtonHasFocusFirstAndTabReachesMemo) {
    ShowAndWait();
    // No widget has the application's focus until the window is active, so exposure alone is not
    // enough for the checks below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(QApplication::focusWidget(), dlg.Button1());
    // The key goes to the dialog itself, not to the focused child, so it is the dialog's own Tab
    // handling that moves the focus.
    QTest::keyClick(&dlg, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.Memo1());
    QTest::keyClick(&dlg, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.Button1()) << "two stops, then round again";
}

TEST_F(AboutDialogTest, CloseHidesAndShowingAgainKeepsTheState) {
    // A QPointer turns null when its object is destroyed, which tells a hidden dialog from a
    // deleted one.
    QPointer<TaboutDlg> guard(&dlg);
    ShowAndWait();
    QScrollBar *bar = dlg.Memo1()->verticalScrollBar();
    // Half way down is neither the start nor the end, so a reset to either on showing again would
    // be noticed. It needs a maximum of at least 2, and the assertion below catches a box that
    // does not scroll.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    QTest::mouseClick(dlg.Button1(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(guard.isNull()) << "closing only hides";
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    ShowAndWait();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(dlg.size(), QSize(280, 407));
}

// Takes the path of the window's close box, through close() and the close event, instead of the
// button. A true result means that the event was accepted.
TEST_F(AboutDialogTest, CloseBoxOnlyHides) {
    QPointer<TaboutDlg> guard(&dlg);
    ShowAndWait();
    EXPECT_TRUE(dlg.close());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(guard.isNull());
    ShowAndWait();
    EXPECT_TRUE(dlg.isVisible());
}

// Modality is asked for twice, once through the widgets and once through the underlying windows; a
// modal dialog would block input to the other window.
TEST_F(AboutDialogTest, ShownWithoutBlockingOtherWindows) {
    QWidget mainWindow;
    mainWindow.resize(200, 100);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    ShowAndWait();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(QApplication::modalWindow());
}

// Asks for more than the maximum in both directions, 400 by 500 against 280 by 407. Events are
// processed before the check so that a late answer from the window system would count too.
TEST_F(AboutDialogTest, SizeCannotChange) {
    ShowAndWait();
    dlg.resize(400, 500);
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), QSize(280, 407));
}

} // namespace
} // namespace morlaine
