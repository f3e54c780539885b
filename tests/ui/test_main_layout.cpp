// The main window as stored: every control by name, kind, place, caption, hint, tab order
// and initial state; the state right after start-up; fonts; accessible names.
#include "support/main_form_fixture.h"
#include "support/real_input.h"
#include "ui/scroll_panel.h"

#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>

#include <cmath>
#include <vector>

namespace morlaine::test {
namespace {

// One expected row per toolbar button. A negative Left means the stored row gives no fixed place,
// so ToolbarButtonsAsStored skips the x comparison; StartUpState checks that button, DynaChg,
// against the bar's right edge instead.
struct ButtonCase {
    const char *Name;
    int Left;
    const char *Caption;
    const char *Tooltip;
    // The three rows with group 3 have AllowAllUp false and just one of them down, so a new button
    // in that group must not start down as well.
    int Group;
    bool AllowAllUp;
    bool Down;
    // Held apart from Caption and Tooltip because neither gives it reliably: TexButton is named by
    // its caption "T", SpeedButton1 by its tooltip, and AxesButton is "Axes" although its caption
    // is "A".
    const char *AccessibleName;
};

const ButtonCase kButtons[] = {
    {"SpeedButton1", 4, "", "About", 0, false, false, "About"},
    {"TexButton", 40, "T", "1D Texture", 1, true, true, "T"},
    {"LightButton", 64, "L", "Lighting", 2, true, false, "L"},
    {"FaceButton", 96, "F", "Solid", 3, false, true, "F"},
    {"WireButton", 120, "W", "Wireframe", 3, false, false, "W"},
    {"FaceWireButton", 144, "FW", "Solid and Wireframe", 3, false, false, "FW"},
    {"SpeedButton2", 184, "0", "Draw Method", 0, false, false, "0"},
    {"ResizeButton", 224, "X", "Resize", 0, false, false, "X"},
    {"AxesButton", 264, "A", "Axes", 5, true, false, "Axes"},
    {"DynaChg", -1, "", "Dynamic change", 4, true, true, "Dynamic change"},
};

// Left and Top are those of the edit box, not of its caption, whose place is worked out from them.
// The row order matters too: the tab order test builds its expected list from it, and the
// scrolling test counts its key presses by it.
struct FieldCase {
    const char *Name;
    const char *Caption;
    int Left, Top;
    // Compared with its leading blanks: each text is right-aligned to ten characters, so "
    // -10.000" is three blanks and seven characters.
    const char *StartText;
};

// In tab order.
const FieldCase kFields[] = {
    {"XminEdit", "Xmin", 8, 144, "   -10.000"},
    {"XmaxEdit", "Xmax", 104, 144, "    10.000"},
    {"YminEdit", "Ymin", 8, 184, "   -10.000"},
    {"YmaxEdit", "Ymax", 104, 184, "    10.000"},
    {"ZminEdit", "Zmin", 8, 224, "   -10.000"},
    {"ZmaxEdit", "Zmax", 104, 224, "    10.000"},
    {"ZscaleEdit", "Zscale", 8, 264, "     1.000"},
    {"XnbrSegs", "XnbrSegs", 8, 304, "       100"},
    {"YnbrSegs", "YnbrSegs", 104, 304, "       100"},
    {"UEdit", "U", 8, 376, "     5.000"},
    {"VEdit", "V", 104, 376, "     2.000"},
    {"WEdit", "W", 8, 416, "     1.000"},
    {"TEdit", "T", 104, 416, "     0.000"},
    {"AEdit", "A", 8, 456, "     0.000"},
    {"BEdit", "B", 104, 456, "     0.000"},
    {"CEdit", "C", 8, 496, "     0.000"},
    {"DEdit", "D", 104, 496, "     0.000"},
};

// A widget without an interface gives a marker text, so the comparison fails with a readable
// message and no null pointer is followed.
QString AccessibleText(QWidget *widget, QAccessible::Text what) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(what) : QStringLiteral("<no interface>");
}

using MainLayout = MainFormTest;

TEST_F(MainLayout, ToolbarButtonsAsStored) {
    QWidget *bar = form->SpeedBar();
    EXPECT_EQ(bar->height(), 33);
    EXPECT_EQ(bar->width(), form->width());
    // The position is mapped into the form's coordinates because y() alone is relative to the
    // parent. Equality with the menu bar's height means the toolbar starts directly under the
    // menu, with no gap.
    EXPECT_EQ(bar->mapTo(form.get(), QPoint(0, 0)).y(), form->menuBar()->height());
    for (const ButtonCase &c : kButtons) {
        SCOPED_TRACE(c.Name);
        TSpeedButton *b = Button(c.Name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), bar);
        if (c.Left >= 0) {
            EXPECT_EQ(b->x(), c.Left);
        }
        EXPECT_EQ(b->y(), 4);
        EXPECT_EQ(b->size(), QSize(25, 25));
        EXPECT_EQ(Str(b->text()), c.Caption);
        EXPECT_EQ(Str(b->toolTip()), c.Tooltip);
        EXPECT_EQ(b->GroupIndex(), c.Group);
        EXPECT_EQ(b->AllowAllUp(), c.AllowAllUp);
        EXPECT_EQ(b->Down(), c.Down);
        // A button that took the focus would pull it out of the field being edited, and one that
        // accepted Tab would also turn up as an extra name in the tab order test.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(Str(AccessibleText(b, QAccessible::Name)), c.AccessibleName);
        EXPECT_EQ(Str(AccessibleText(b, QAccessible::Description)), c.Tooltip);
    }
    // The hint keeps its trailing separator, while the tooltip compared in the loop is the bare
    // "About".
    EXPECT_EQ(Str(Button("SpeedButton1")->Hint()), "About|");
    EXPECT_FALSE(Button("SpeedButton1")->icon().isNull());
}

TEST_F(MainLayout, ParameterPanelAsStored) {
    QWidget *panel = form->Panel1();
    EXPECT_EQ(panel->width(), 200);
    // QRect::right() is the last column inside the rectangle, left + width - 1. In a central
    // widget 640 wide, a panel 200 wide starts at 440 and its right() is 639.
    EXPECT_EQ(panel->geometry().right(), form->centralWidget()->width() - 1);
    // The view fills the rest, left of the panel, between toolbar and status bar.
    TSetupGL *view = form->SetupGL();
    EXPECT_EQ(view->x(), 0);
    EXPECT_EQ(view->geometry().right() + 1, panel->x());
    EXPECT_EQ(view->y(), form->SpeedBar()->geometry().bottom() + 1);
    EXPECT_EQ(view->height(), panel->height());

    TFormulaBox *formula = Formula();
    EXPECT_EQ(formula->geometry(), QRect(8, 24, 184, 97));
    EXPECT_EQ(formula->MaxLength(), 255);
    EXPECT_EQ(formula->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(formula->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    auto *label1 = panel->findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->pos(), QPoint(16, 8));
    EXPECT_EQ(Str(label1->text()), "F(x,y)=");
    // Qt falls back to the text of the buddy label when a widget has no accessible name of its
    // own, so this link bears on what a screen reader announces as well as on the label's
    // shortcut.
    EXPECT_EQ(label1->buddy(), formula);
    EXPECT_EQ(Str(AccessibleText(formula, QAccessible::Name)), "F(x,y)=");

    auto *bevel = panel->findChild<QFrame *>(QStringLiteral("Bevel1"));
    ASSERT_NE(bevel, nullptr);
    // The line lies between two groups: the segment boxes end at 304 + 21 = 325, the bevel covers
    // rows 336 and 337, and the "Parameters" caption starts at 344.
    EXPECT_EQ(bevel->geometry(), QRect(8, 336, 177, 2));
    auto *label2 = panel->findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->pos(), QPoint(8, 344));
    EXPECT_EQ(Str(label2->text()), "Parameters");

    for (const FieldCase &c : kFields) {
        SCOPED_TRACE(c.Name);
        TLabeledEdit *edit = Field(c.Name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->geometry(), QRect(c.Left, c.Top, 81, 21));
        EXPECT_EQ(edit->cursor().shape(), Qt::SplitVCursor);
        QLabel *label = edit->EditLabel();
        EXPECT_EQ(Str(label->text()), c.Caption);
        EXPECT_EQ(label->x(), c.Left);
        // The caption is anchored by its bottom, so a taller font grows it upwards and the gap
        // stays. For a box at 144 the caption's last row is 140, and rows 141 to 143 are blank.
        EXPECT_EQ(label->geometry().bottom() + 1 + 3, c.Top); // 3 pixels above the box
        EXPECT_GE(label->height(), 13);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->buddy(), edit);
        EXPECT_EQ(Str(AccessibleText(edit, QAccessible::Name)), c.Caption);
        EXPECT_NE(FindField(c.Name), nullptr);
        EXPECT_EQ(Str(QString::fromUtf8(FindField(c.Name)->Caption)), c.Caption);
    }
}

// The panel needs its lowest field's bottom and a margin of 8; one pixel shorter it scrolls,
// with the bar beside the fields, and tall enough again it is the stored layout exactly.
TEST_F(MainLayout, ParameterPanelScrollsOnlyWhenTooShort) {
    auto *panel = qobject_cast<TScrollPanel *>(form->Panel1());
    ASSERT_NE(panel, nullptr);
    QScrollBar *bar = panel->ScrollBar();
    TSetupGL *view = form->SetupGL();
    // 496 is the top of the last row, C and D, and 21 the height of a box; with the margin of 8
    // that makes 525. Moving the last row in kFields means changing this sum as well.
    const int needed = 496 + 21 + TScrollPanel::Margin;
    EXPECT_EQ(panel->ContentHeight(), needed);
    // The test has to start without a scroll bar: the view's width taken further down is the
    // reference for the layout without one.
    ASSERT_GT(panel->height(), needed);
    EXPECT_FALSE(bar->isVisible());

    // The layout sets the panel's height, so the window is resized by the difference: from a panel
    // of 600 to one of 525, the window loses 75. The wait lets the window system answer the resize
    // before the height is compared.
    const auto heightOfPanel = [&](int height) {
        form->resize(form->width(), form->height() + height - panel->height());
        QTest::qWait(50);
        QApplication::processEvents();
        ASSERT_EQ(panel->height(), height);
    };
    // Used before any scrolling and again at the end, so an offset, a width or a moved control
    // left behind by the scrolling in between shows up.
    const auto asStored = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(panel->Offset(), 0);
        EXPECT_EQ(panel->width(), 200);
        EXPECT_EQ(view->geometry().right() + 1, panel->x());
        EXPECT_EQ(Formula()->geometry(), QRect(8, 24, 184, 97));
        for (const FieldCase &c : kFields) {
            EXPECT_EQ(Field(c.Name)->geometry(), QRect(c.Left, c.Top, 81, 21)) << c.Name;
            EXPECT_EQ(Field(c.Name)->EditLabel()->geometry().bottom() + 1 + 3, c.Top) << c.Name;
        }
    };
    const int wideView = view->width();

    heightOfPanel(needed);
    asStored("at the height the fields need");
    EXPECT_EQ(view->width(), wideView);

    heightOfPanel(needed - 1);
    EXPECT_TRUE(bar->isVisible());
    // The range of the bar is what does not fit: content of needed pixels in a panel of needed - 1
    // leaves one pixel to scroll.
    EXPECT_EQ(bar->maximum(), 1);
    // The bar's width is added to the panel and taken from the view, so the fields keep their full
    // 200 pixels and no box is squeezed or covered.
    EXPECT_EQ(panel->width(), 200 + bar->width());
    EXPECT_EQ(panel->geometry().right(), form->centralWidget()->width() - 1);
    EXPECT_EQ(view->width(), wideView - bar->width());
    // The bar starts inside the panel's right frame. With a frame of 1 and a bar of 16, the panel
    // is 216 wide, the bar covers columns 199 to 214, and the frame keeps column 215.
    EXPECT_EQ(bar->x(), 200 - panel->frameWidth());
    EXPECT_EQ(panel->Offset(), 0); // nothing scrolls until asked

    // Short enough to hide a whole row: Enter from C to D brings D and its caption in, and
    // every control moves by the same amount.
    heightOfPanel(needed - 100);
    Focus(Field("CEdit"));
    QTest::keyClick(Field("CEdit"), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), Field("DEdit"));
    const int offset = panel->Offset();
    // The panel is now 425 high. D's box ends at 496 + 21 = 517, and with the margin 525 has to be
    // in sight, so the offset is 525 - 425 = 100, which is also the furthest the panel can scroll.
    EXPECT_EQ(offset, 100);
    EXPECT_EQ(Formula()->geometry(), QRect(8, 24 - offset, 184, 97));
    for (const FieldCase &c : kFields)
        EXPECT_EQ(Field(c.Name)->geometry(), QRect(c.Left, c.Top - offset, 81, 21)) << c.Name;
    // Shift+Enter around to the formula box brings it back in at the top.
    QTest::keyClick(Field("DEdit"), Qt::Key_Return, Qt::ShiftModifier);
    // D is the 17th field, so the formula box is 17 steps back: the key press above and these 16.
    // Each key goes to whichever widget has the focus by then; a field added to kFields changes
    // the count.
    for (int i = 0; i < 16; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Formula());
    EXPECT_EQ(panel->Offset(), 0);
    // A click's focus scrolls nothing.
    Focus(Field("DEdit"));
    // At offset 0 the box of D, at 496, lies wholly below the 425 visible rows, so an unwanted
    // scroll could not go unnoticed here.
    EXPECT_EQ(panel->Offset(), 0);

    heightOfPanel(needed + 200);
    asStored("tall enough again");
    EXPECT_EQ(view->width(), wideView);
}

TEST_F(MainLayout, TabOrderRunsFromTheFormulaThroughTheFieldsAndWraps) {
    std::vector<std::string> order;
    QWidget *w = Formula();
    // The focus chain is a ring holding every widget, labels and buttons included. Starting and
    // stopping at the formula box proves the wrap, and the filter keeps visible widgets of this
    // window that accept Tab.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() &&
            w->window() == form.get())
            order.push_back(Str(w->objectName()));
        w = w->nextInFocusChain();
    } while (w != Formula());
    std::vector<std::string> expected{"Formula"};
    for (const FieldCase &c : kFields)
        expected.push_back(c.Name);
    EXPECT_EQ(order, expected);
}

TEST_F(MainLayout, MenuStatusBarAndWindow) {
    EXPECT_EQ(Str(form->windowTitle()), "Morlaine");
    QMenuBar *menu = form->menuBar();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(Str(menu->actions()[0]->text()), "&Help");
    ASSERT_NE(menu->actions()[0]->menu(), nullptr);
    const auto items = menu->actions()[0]->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(Str(items[0]->text()), "&About...");
    EXPECT_EQ(Str(items[0]->objectName()), "HelpAboutItem");
    EXPECT_EQ(Str(items[0]->statusTip()), "Show program information");
    EXPECT_EQ(Str(menu->actions()[1]->text()), "Quit");
    EXPECT_EQ(menu->actions()[1]->menu(), nullptr); // a command on the bar itself

    TStatusLine *status = form->StatusLine();
    EXPECT_EQ(status->height(), 23);
    EXPECT_EQ(status->geometry().bottom(), form->height() - 1);
    ASSERT_EQ(status->PanelCount(), 2);
    EXPECT_EQ(status->Panel(0)->width(), 300);
    // Right of panel 0: the value under the pointer.
    EXPECT_EQ(status->Panel(1)->width(), 340);
    EXPECT_GE(status->Panel(1)->x(), status->Panel(0)->geometry().right());
    EXPECT_EQ(Str(status->PanelWidths()), "300,340");
    // A window narrower than both panels: panel 0 keeps its width, panel 1 gives way, and
    // the window is as narrow as it was asked to be.
    form->resize(560, form->height());
    QApplication::processEvents();
    EXPECT_EQ(form->width(), 560);
    EXPECT_EQ(status->Panel(0)->width(), 300);
    EXPECT_LT(status->Panel(1)->width(), 340);
    EXPECT_LE(status->Panel(1)->geometry().right(), status->width());
    // A hint hovering over a control never covers panel 0.
    QStatusTipEvent tip(QStringLiteral("Show program information"));
    // By default QMainWindow answers this event by showing a temporary message in its status bar,
    // which hides the ordinary widgets there. The empty currentMessage() below shows that this
    // does not happen.
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_TRUE(status->Panel(0)->isVisible());
    EXPECT_EQ(Str(status->currentMessage()), "");
}

// The view draws into a native window of its own; every other control is drawn by the
// toolkit into the main window's, so the server holds one child window under the main
// window and resizing or exposing it sends no traffic to the other controls.
TEST_F(MainLayout, OnlyTheViewHasANativeWindow) {
    QWidget *view = form->SetupGL();
    // internalWinId() only reports an existing native window, whereas winId() would create one and
    // so bring about the very state this test rules out.
    ASSERT_NE(view->internalWinId(), 0U);
    const char *const others[] = {"ClientArea", "SpeedBar", "Panel1", "StatusLine",
                                  "MainMenu",   "Formula",  "UEdit"};
    for (const char *name : others) {
        auto *widget = form->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        // The attribute is checked besides the id because it marks a widget that is to get a
        // native window, even while none has been created.
        EXPECT_FALSE(widget->testAttribute(Qt::WA_NativeWindow)) << name;
        EXPECT_EQ(widget->internalWinId(), 0U) << name;
    }
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        // Children that are windows themselves, such as dialogs and menus, rightly have native
        // windows and are left out.
        if (widget != view && !widget->isWindow()) {
            EXPECT_EQ(widget->internalWinId(), 0U) << Str(widget->objectName());
        }
    }

    RealInput server;
    ASSERT_TRUE(server.Ready());
    server.Sync();
    // The same rule as seen by the X server: one child under the main window, and it is the
    // view's. This also catches a window the widget tree does not list.
    EXPECT_EQ(server.Children(form->winId()), std::vector<unsigned long>{view->internalWinId()});
}

TEST_F(MainLayout, StartUpState) {
    EXPECT_EQ(Str(Formula()->toPlainText()), "cos(u*theta+v*sqrt(r)+w)");
    EXPECT_EQ(Str(form->Status()), "OK.");
    EXPECT_EQ(Str(AccessibleText(form->StatusLine()->Panel(0), QAccessible::Name)), "OK.");
    for (const FieldCase &c : kFields)
        EXPECT_EQ(Str(Field(c.Name)->text()), c.StartText) << c.Name;
    EXPECT_TRUE(Plot().DynamicChange);
    // Filling the fields at start-up must not sample by itself: one run in all serves the first
    // picture.
    EXPECT_EQ(form->SampleRuns(), 1);
    EXPECT_EQ(Plot().Code.Count > 0, true);
    EXPECT_EQ(FindVariable("r"), Plot().VarR);
    EXPECT_EQ(VariableValue(SlotU), 5);
    EXPECT_TRUE(form->SetupGL()->ContextReady());
    QWidget *dyna = form->DynaChg();
    // This covers the button whose row in kButtons has no Left: it stays 4 pixels from the bar's
    // right end, at 640 - 25 - 4 = 611 on a bar 640 wide.
    EXPECT_EQ(dyna->x(), form->SpeedBar()->width() - dyna->width() - 4);

    // The default surface is drawn: the middle of the view is coloured.
    const QImage picture = GrabView();
    ASSERT_FALSE(picture.isNull());
    int coloured = 0;
    const QPoint centre = picture.rect().center();
    for (int dy = -20; dy <= 20; dy += 5) {
        for (int dx = -20; dx <= 20; dx += 5) {
            const QColor c = picture.pixelColor(centre + QPoint(dx, dy));
            // A sum over 60 counts as coloured, so nearly black pixels do not pass for surface.
            // Offsets from -20 to 20 in steps of 5 give 9 x 9 = 81 samples, and up to ten may be
            // dark.
            coloured += (c.red() + c.green() + c.blue() > 60) ? 1 : 0;
        }
    }
    EXPECT_GT(coloured, 70); // of 81 points
}

TEST_F(MainLayout, FontIsAnEightPointSansSerifAndFieldTextsFit) {
    // QFontInfo describes the font actually in use, which can differ from the one requested when
    // the system has to substitute.
    const QFontInfo info(Field("XminEdit")->font());
    EXPECT_EQ(info.pointSize(), 8);
    EXPECT_EQ(info.styleHint() == QFont::Serif, false);
    // The widest texts a field shows in normal use, and the captions, are not clipped.
    const char *texts[] = {"   -10.000", "  -100.000", " 1.0E+0040", "      +Inf", "      1023"};
    TLabeledEdit *edit = Field("XminEdit");
    // With a box of 81 pixels this leaves 73 for the text. All the boxes have the same width, so
    // measuring in one field covers the others.
    const int room = edit->width() - 8; // frame and text margins
    for (const char *text : texts)
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(QString::fromLatin1(text)), room) << text;
    for (const FieldCase &c : kFields) {
        QLabel *label = Field(c.Name)->EditLabel();
        // Captions are measured with each label's own metrics, so a wider substitute font that
        // would cut one off fails here under that field's name.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << c.Name;
        EXPECT_GE(label->height(), label->fontMetrics().height()) << c.Name;
    }
}

} // namespace
} // namespace morlaine::test
