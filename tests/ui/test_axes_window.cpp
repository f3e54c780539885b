// The axes switch in the real window, driven through the X server (XTest): a click on "A" and
// the accessible action of the check box "Axes" flip the switch, the button and the picture
// alike, and back to the start picture; the numbers stand where the last frame's layout put
// them on screen, and follow a view drag and an Alt+arrow turn at once, without resampling;
// the About box over the view leaves them as they were when it goes; a resize lays them out
// anew inside the view's new size.
#include "plot/axes.h"
#include "render/axes_overlay.h"
#include "ui/about_dialog.h"
// After the program's headers: Xlib's macros would clash with their names.
#include "support/real_input_window.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QScreen>

#include <X11/keysym.h>

#include <cmath>
#include <string>

namespace morlaine::test {
namespace {

class AxesWindowTest : public RealInputWindowTest {
protected:
    void SetUp() override {
        RealInputWindowTest::SetUp();
        input.Settle(50);
    }

    // The view's pixels as the screen shows them.
    QImage ScreenOfView() {
        input.Settle(30);
        QApplication::processEvents();
        QWidget *view = form->SetupGL();
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // A real click at the middle of a toolbar button; returns once the program handled it.
    void ClickButton(const char *name) {
        TSpeedButton *button = Button(name);
        const QPoint at = button->mapToGlobal(button->rect().center());
        input.MoveTo(at.x(), at.y());
        input.Settle(30);
        const int swaps = form->SetupGL()->SwapCount();
        input.Press(1);
        input.Release(1);
        EXPECT_TRUE(WorkUntil([&] { return form->SetupGL()->SwapCount() > swaps; }, 5000));
        // The pointer away from the toolbar, so that no hover look stays on the button.
        input.MoveTo(at.x() + 400, at.y() + 400);
        input.Settle(30);
    }

    // The accessible action a screen reader calls on the switch named name.
    void Act(const char *name, const QString &action) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(Button(name));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr);
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(action));
        a->actionInterface()->doAction(action);
        input.Settle(30);
    }

    // Every placed label has the text's light grey on screen inside its box, and every tick
    // label stands beside its tick as the current camera projects it.
    void ExpectNumbersOnScreen(const QImage &screen, int minimum) {
        const AxesLayout &layout = form->Axes().Layout();
        const AxesTicks &ticks = form->Axes().Ticks();
        ASSERT_TRUE(layout.Labelled);
        ASSERT_GE(layout.Labels, minimum);
        const int height = screen.height();
        const auto camera = CameraOf(Plot(), {screen.width(), height});
        const PlotBox box = PlotBoxOf(Plot());
        for (int i = 0; i < layout.Labels; ++i) {
            const PlacedLabel &l = layout.Placed[i];
            SCOPED_TRACE(std::string(l.Text));
            int bright = 0;
            for (int y = int(l.Box.Y0); y < int(l.Box.Y1); ++y)
                for (int x = int(l.Box.X0); x < int(l.Box.X1); ++x) {
                    const QColor c = screen.pixelColor(x, height - 1 - y);
                    bright += c.red() > 150 && c.green() > 150 && c.blue() > 150;
                }
            EXPECT_GE(bright, 4);
            if (l.Tick < 0)
                continue;
            const AxisTicks &t = l.Axis == 0 ? ticks.X : l.Axis == 1 ? ticks.Y : ticks.Z;
            Point3 p = BoxCorner(box, BoxEdges[layout.TickEdge[l.Axis]][0]);
            (l.Axis == 0   ? p.X
             : l.Axis == 1 ? p.Y
                           : p.Z) = l.Axis == 2 ? ticks.ZPlaces[l.Tick] : t.Values[l.Tick];
            WindowPoint w;
            ASSERT_TRUE(ProjectToWindow(camera, p, w));
            const double dx = std::max({l.Box.X0 - w.X, 0.0, w.X - l.Box.X1});
            const double dy = std::max({l.Box.Y0 - w.Y, 0.0, w.Y - l.Box.Y1});
            EXPECT_LE(std::hypot(dx, dy), TickMarkLength + LabelGap + 4);
        }
    }

    // The labels' boxes, to tell two layouts apart.
    std::vector<double> Boxes() {
        std::vector<double> boxes;
        const AxesLayout &layout = form->Axes().Layout();
        for (int i = 0; i < layout.Labels; ++i)
            boxes.insert(boxes.end(), {layout.Placed[i].Box.X0, layout.Placed[i].Box.Y0});
        return boxes;
    }
};

TEST_F(AxesWindowTest, TheSwitchIsACheckBoxAfterXUpAtStart) {
    TSpeedButton *a = Button("AxesButton");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QStringLiteral("A"));
    EXPECT_EQ(a->toolTip(), QStringLiteral("Axes"));
    EXPECT_FALSE(a->Down());
    EXPECT_FALSE(Plot().ShowAxes);
    EXPECT_TRUE(a->AllowAllUp());
    // A group of its own, after X with the spacing the toolbar has between groups.
    for (const char *other : {"TexButton", "LightButton", "FaceButton", "DynaChg"})
        EXPECT_NE(a->GroupIndex(), Button(other)->GroupIndex()) << other;
    EXPECT_NE(a->GroupIndex(), 0);
    const QRect x = Button("ResizeButton")->geometry();
    const QRect method = Button("SpeedButton2")->geometry();
    EXPECT_EQ(a->geometry().left() - x.left(), x.left() - method.left());
    EXPECT_EQ(a->geometry().top(), x.top());
    EXPECT_EQ(a->geometry().size(), x.size());
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(a);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Axes"));
    EXPECT_FALSE(face->state().checked);
}

TEST_F(AxesWindowTest, ClickAndAccessibleActionsFlipSwitchButtonAndPictureInStep) {
    Focus(Field("UEdit"));
    const int runs = form->SampleRuns();
    const QImage start = ScreenOfView();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(Button("AxesButton"));

    ClickButton("AxesButton");
    EXPECT_TRUE(Plot().ShowAxes);
    EXPECT_TRUE(Button("AxesButton")->Down());
    EXPECT_TRUE(face->state().checked);
    const QImage clicked = ScreenOfView();
    EXPECT_NE(clicked, start);
    ExpectNumbersOnScreen(clicked, 3); // the start view: the box reaches past the view

    ClickButton("AxesButton");
    EXPECT_FALSE(Plot().ShowAxes);
    EXPECT_FALSE(Button("AxesButton")->Down());
    EXPECT_EQ(ScreenOfView(), start);

    for (const QString &action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        SCOPED_TRACE(action.toStdString());
        Act("AxesButton", action);
        EXPECT_TRUE(Plot().ShowAxes);
        EXPECT_TRUE(face->state().checked);
        EXPECT_EQ(ScreenOfView(), clicked);
        Act("AxesButton", action);
        EXPECT_FALSE(Plot().ShowAxes);
        EXPECT_FALSE(Button("AxesButton")->Down());
        EXPECT_EQ(ScreenOfView(), start);
    }
    EXPECT_EQ(form->SampleRuns(), runs);
    EXPECT_EQ(QApplication::focusWidget(), Field("UEdit")); // the entry was not ended
}

TEST_F(AxesWindowTest, NumbersFollowADragAndAnAltArrowTurnAtOnce) {
    Plot().ViewDist = 50; // the whole box in view
    form->SetupCamera();
    ClickButton("AxesButton");
    ASSERT_TRUE(Plot().ShowAxes);
    const int runs = form->SampleRuns();
    const int tickRuns = form->Axes().TickRuns();
    ASSERT_NE(form->Axes().Glyphs(), nullptr);
    const uint64_t glyphs = form->Axes().Glyphs()->Serial;
    const std::vector<double> start = Boxes();

    // A real drag on the view: press, moves, release.
    QWidget *view = form->SetupGL();
    const QPoint centre = view->mapToGlobal(view->rect().center());
    input.MoveTo(centre.x(), centre.y());
    input.Settle(50);
    input.Press(1);
    input.Settle(50);
    for (int k = 1; k <= 10; ++k) {
        input.MoveTo(centre.x() + 12 * k, centre.y() - 3 * k);
        input.Settle(15);
    }
    const std::vector<double> during = Boxes();
    input.Release(1);
    input.Settle(100);
    EXPECT_EQ(Plot().ViewRotZ, 45.0 - 120.0 / 5.0);
    EXPECT_EQ(Plot().ViewRotX, 60.0 + 30.0 / 5.0);
    EXPECT_NE(during, start); // the numbers moved while the drag was held
    ExpectNumbersOnScreen(ScreenOfView(), 15);
    const std::vector<double> dragged = Boxes();
    EXPECT_NE(dragged, start);

    // Alt+Left, from the formula box: one turn step.
    Focus(Formula());
    const double rotZ = Plot().ViewRotZ;
    input.Chord(XK_Alt_L, XK_Left);
    EXPECT_TRUE(WorkUntil([&] { return Plot().ViewRotZ != rotZ; }, 5000));
    input.Settle(50);
    ExpectNumbersOnScreen(ScreenOfView(), 15);
    EXPECT_NE(Boxes(), dragged);
    EXPECT_EQ(form->SampleRuns(), runs);
    EXPECT_EQ(form->Axes().TickRuns(), tickRuns);     // a turn computes no ticks
    EXPECT_EQ(form->Axes().Glyphs()->Serial, glyphs); // nor glyphs
}

TEST_F(AxesWindowTest, TheAboutBoxOverTheViewLeavesTheAxesAsTheyWereWhenItGoes) {
    Plot().ViewDist = 50;
    form->SetupCamera();
    ClickButton("AxesButton");
    const QImage before = ScreenOfView();
    const int labels = form->Axes().Layout().Labels;
    form->HelpAbout(nullptr);
    TaboutDlg *about = form->AboutDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    QWidget *view = form->SetupGL();
    about->move(view->mapToGlobal(view->rect().center()) - QPoint(100, 100));
    input.Settle(100);
    EXPECT_NE(ScreenOfView(), before); // the box covers part of the view
    about->hide();
    EXPECT_TRUE(WorkUntil([&] { return ScreenOfView() == before; }, 5000));
    EXPECT_EQ(form->Axes().Layout().Labels, labels);
}

TEST_F(AxesWindowTest, AResizeLaysTheNumbersOutInsideTheNewView) {
    Plot().ViewDist = 50;
    form->SetupCamera();
    ClickButton("AxesButton");
    const std::vector<double> before = Boxes();
    QWidget *view = form->SetupGL();
    const QSize old = view->size();
    form->showNormal();
    form->resize(old.width() * 2 / 3 + 200, old.height() * 2 / 3);
    EXPECT_TRUE(WorkUntil([&] { return view->size() != old; }, 5000));
    const QImage screen = ScreenOfView();
    ASSERT_NE(screen.size(), old * view->devicePixelRatio());
    ExpectNumbersOnScreen(screen, 4);
    EXPECT_NE(Boxes(), before);
    const AxesLayout &layout = form->Axes().Layout();
    for (int i = 0; i < layout.Labels; ++i) {
        const PlacedLabel &l = layout.Placed[i];
        SCOPED_TRACE(std::string(l.Text));
        EXPECT_GE(l.Box.X0, 0);
        EXPECT_GE(l.Box.Y0, 0);
        EXPECT_LE(l.Box.X1, screen.width());
        EXPECT_LE(l.Box.Y1, screen.height());
    }
}

} // namespace
} // namespace morlaine::test
