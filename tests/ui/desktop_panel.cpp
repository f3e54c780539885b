// The parameter panel on screens too short for it, with real X input: the program's window
// maximised, as it starts, on an X server of its own (desktop.sh), described by the
// environment:
//   MORLAINE_TEST_SCREEN  the screen in pixels: "WxH+0+0"
//   MORLAINE_TEST_RATIO   the scale the toolkit draws at there
// Every control of the panel is brought into view (by the wheel, by the scroll bar) and
// reached by a real click at its place on the screen; the control the keyboard moves the
// focus to (Tab, Shift+Tab, Enter, Shift+Enter) is in view at every step.
// The toolkit's style options before Xlib, whose macros (None) they would meet.
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/pointer.h"
#include "support/real_input_window.h"
#include "ui/scroll_panel.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace morlaine::test {
namespace {

// The controls of the panel in tab order.
const char *const Controls[] = {"Formula",  "XminEdit", "XmaxEdit",   "YminEdit", "YmaxEdit",
                                "ZminEdit", "ZmaxEdit", "ZscaleEdit", "XnbrSegs", "YnbrSegs",
                                "UEdit",    "VEdit",    "WEdit",      "TEdit",    "AEdit",
                                "BEdit",    "CEdit",    "DEdit"};

// How a control is brought into view before the click.
enum class Way { Wheel, Bar };

struct Reach {
    const char *Control;
    Way By;
};

std::vector<Reach> Reaches() {
    std::vector<Reach> all;
    for (const char *control : Controls) {
        all.push_back({control, Way::Wheel});
        all.push_back({control, Way::Bar});
    }
    return all;
}

class PanelOnASmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const char *screenText = std::getenv("MORLAINE_TEST_SCREEN");
        ASSERT_NE(screenText, nullptr) << "MORLAINE_TEST_SCREEN is not set";
        int w = 0, h = 0, l = 0, t = 0;
        ASSERT_EQ(std::sscanf(screenText, "%dx%d+%d+%d", &w, &h, &l, &t), 4);
        screen = QRect(l, t, w, h);
        ASSERT_TRUE(input.Ready()) << "no XTest on this display";
        if (const char *ratio = std::getenv("MORLAINE_TEST_RATIO")) {
            ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), std::atof(ratio))
                << "the desktop's scale";
        }
        StartEngine();
        form = std::make_unique<TMainForm>();
        form->ShowMaximizedAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        input.Settle(100);
        panel = qobject_cast<TScrollPanel *>(form->Panel1());
        ASSERT_NE(panel, nullptr);
        // The screen is too short for the panel: that is what these desktops are for.
        ASSERT_LT(panel->height(), panel->ContentHeight());
        ASSERT_TRUE(panel->ScrollBar()->isVisible());
    }
    void TearDown() override {
        input.ReleaseAllButtons();
        input.Settle(50);
        form.reset();
    }

    QWidget *Control(const char *name) const {
        if (std::string(name) == "Formula")
            return form->Formula();
        return form->Field(name);
    }

    // A widget's rectangle on the screen, in the screen's pixels.
    static QRect PixelRect(const QWidget *widget) {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        platform::ScreenPositionOf(widget->mapToGlobal(QPointF(0, 0)), x0, y0);
        platform::ScreenPositionOf(widget->mapToGlobal(QPointF(widget->width(), widget->height())),
                                   x1, y1);
        return {QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)};
    }
    static QPoint PixelCentre(const QWidget *widget) {
        int32_t x = 0, y = 0;
        platform::ScreenPositionOf(widget->mapToGlobal(QPointF(widget->rect().center())), x, y);
        return {x, y};
    }

    // The control and its caption lie inside the panel, clear of the scroll bar, and on the
    // screen above the status line.
    ::testing::AssertionResult InView(const QWidget *control) const {
        QRect area(control->mapTo(panel, QPoint(0, 0)), control->size());
        for (const QLabel *label : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == control)
                area |= label->geometry();
        }
        const QRect inside(0, 0, panel->ScrollBar()->x(), panel->height());
        if (!inside.contains(area))
            return ::testing::AssertionFailure()
                   << Str(control->objectName()) << " at " << area.y() << ".." << area.bottom()
                   << " in a panel of height " << panel->height();
        const QRect pixels = PixelRect(control);
        if (!screen.contains(pixels) || pixels.bottom() >= PixelRect(form->StatusLine()).top())
            return ::testing::AssertionFailure() << Str(control->objectName()) << " off the screen";
        return ::testing::AssertionSuccess();
    }

    // One notch of the wheel over the panel's blank left margin.
    void Wheel(bool down) {
        input.MoveTo(PixelRect(panel).left() + 3, PixelCentre(panel).y());
        input.Press(down ? 5 : 4);
        input.Release(down ? 5 : 4);
        input.Settle(30);
    }

    // The bar's handle dragged down by the real pointer, by the given pixels.
    void DragTheBar(int pixels) {
        QScrollBar *bar = panel->ScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        ASSERT_FALSE(handle.isEmpty());
        int32_t x = 0, y = 0;
        platform::ScreenPositionOf(bar->mapToGlobal(QPointF(handle.center())), x, y);
        const QPoint press(x, y);
        input.MoveTo(press.x(), press.y());
        input.Settle(30);
        input.Press(1);
        input.Settle(30);
        for (int step = 1; step <= 4; ++step) {
            input.MoveTo(press.x(), press.y() + pixels * step / 4);
            input.Settle(20);
        }
        input.Release(1);
        input.Settle(50);
    }

    static double devicePixelRatio() {
        return QGuiApplication::primaryScreen()->devicePixelRatio();
    }

    QRect screen;
    RealInput input;
    std::unique_ptr<TMainForm> form;
    TScrollPanel *panel = nullptr;
};

// The panel beside the view: the bar takes room of its own, right of the controls.
TEST_F(PanelOnASmallScreen, TheBarStandsBesideTheControls) {
    QScrollBar *bar = panel->ScrollBar();
    EXPECT_EQ(panel->width(), 200 + bar->width());
    EXPECT_EQ(panel->geometry().right(), form->centralWidget()->width() - 1);
    EXPECT_EQ(form->SetupGL()->geometry().right() + 1, panel->x());
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    for (const char *name : Controls)
        EXPECT_LT(Control(name)->geometry().right(), bar->x()) << name;
    EXPECT_EQ(bar->maximum(), panel->ContentHeight() - panel->height());
}

class PanelReachTest : public PanelOnASmallScreen, public ::testing::WithParamInterface<Reach> {};

TEST_P(PanelReachTest, EveryControlIsReachedByARealClick) {
    QWidget *control = Control(GetParam().Control);
    ASSERT_NE(control, nullptr);
    // Into view, from the panel's stored places, by the hand alone.
    for (int tries = 0; tries < 40 && !InView(control); ++tries) {
        if (GetParam().By == Way::Wheel)
            Wheel(true);
        else
            DragTheBar(static_cast<int>(15 * devicePixelRatio()));
    }
    ASSERT_TRUE(InView(control));
    const int offset = panel->Offset();

    // A click where the control shows on the screen gives it the focus, and moves nothing.
    const QPoint at = PixelCentre(control);
    input.MoveTo(at.x(), at.y());
    input.Settle(30);
    input.Press(1);
    input.Release(1);
    ASSERT_TRUE(WorkUntil([&] { return QApplication::focusWidget() == control; }, 2000))
        << "the click did not reach " << GetParam().Control;
    input.Settle(50);
    EXPECT_EQ(panel->Offset(), offset);
    EXPECT_TRUE(InView(control));
}

INSTANTIATE_TEST_SUITE_P(Table, PanelReachTest, ::testing::ValuesIn(Reaches()),
                         [](const ::testing::TestParamInfo<Reach> &row) {
                             return std::string(row.param.Control) +
                                    (row.param.By == Way::Wheel ? "_Wheel" : "_Bar");
                         });

// A field scrolled into view drags its value as in its stored place: D, the last one.
TEST_F(PanelOnASmallScreen, AScrolledFieldDragsItsValue) {
    QWidget *d = Control("DEdit");
    for (int tries = 0; tries < 40 && !InView(d); ++tries)
        Wheel(true);
    ASSERT_TRUE(InView(d));
    const QPoint at = PixelCentre(d);
    input.MoveTo(at.x(), at.y());
    input.Settle(30);
    input.Press(1);
    input.Settle(30);
    for (int step = 1; step <= 4; ++step) {
        input.MoveTo(at.x(), at.y() - 10 * step);
        input.Settle(20);
    }
    input.Release(1);
    input.Settle(100);
    // 40 pixels up from 0: 0.040.
    EXPECT_EQ(Str(form->Field("DEdit")->text()), "     0.040");
    EXPECT_DOUBLE_EQ(form->Plot().ParamD, 0.04);
}

// How the keyboard moves the focus along the tab order.
struct Stepper {
    const char *Name;
    KeySym Key;
    bool Shift;
};

class PanelFocusTest : public PanelOnASmallScreen, public ::testing::WithParamInterface<Stepper> {};

TEST_P(PanelFocusTest, TheFocusedControlIsInViewAtEveryStep) {
    const Stepper &step = GetParam();
    // From the formula box, which the window's activation gives the focus at the top.
    form->Formula()->setFocus(Qt::MouseFocusReason);
    input.Settle(50);
    const int count = static_cast<int>(std::size(Controls));
    int at = 0;
    // Around the whole order and one more, so that the wrap is seen too.
    for (int n = 1; n <= count + 1; ++n) {
        at = (at + (step.Shift ? count - 1 : 1)) % count;
        input.Key(step.Key, step.Shift);
        QWidget *expected = Control(Controls[at]);
        ASSERT_TRUE(WorkUntil([&] { return QApplication::focusWidget() == expected; }, 2000))
            << "step " << n << ": the focus did not reach " << Controls[at];
        input.Settle(20);
        EXPECT_TRUE(InView(expected)) << "step " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PanelFocusTest,
    ::testing::Values(Stepper{"Tab", XK_Tab, false}, Stepper{"ShiftTab", XK_Tab, true},
                      Stepper{"Enter", XK_Return, false}, Stepper{"ShiftEnter", XK_Return, true}),
    [](const ::testing::TestParamInfo<Stepper> &row) { return std::string(row.param.Name); });

} // namespace
} // namespace morlaine::test
