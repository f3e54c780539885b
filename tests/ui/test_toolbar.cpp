// The toolbar: display switches flip their flag, the matching OpenGL switch and the
// button, redraw and never resample; the group of three always has one button down;
// DynaChg keeps to the toolbar's right end; the fit button; About and Quit.
#include "support/main_form_fixture.h"
#include "ui/about_dialog.h"

#include <QMenuBar>

#include <GL/gl.h>

#include <cmath>

namespace morlaine::test {
namespace {

// Clicks toolbar buttons, or calls their handlers directly, and reads the outcome from several
// independent places: the plot state, the buttons' down state, the OpenGL switches and the view's
// swap counter. The long click table is a single run, so each row starts from the state the row
// before it left. Tests that judge the picture grab the view and reduce it to a few numbers with
// Measure, which must agree with the flags and ranges set before the grab. The fit test also reads
// the projection matrix, so it needs the view's context to be current.
struct Display {
    bool Bands, Lighting, Faces, Wires;
    int Method;
    bool Dynamic;
    bool operator==(const Display &) const = default;
};

Display DisplayOf(const PlotState &p) {
    return {p.ColourBands, p.Lighting, p.ShowFaces, p.ShowWires, p.DrawMethod, p.DynamicChange};
}

// Method is a pointer, so the generated comparison compares its address, not its text; the click
// test therefore compares member by member.
struct Buttons {
    bool T, L, F, W, FW, Dyna;
    const char *Method;
    bool operator==(const Buttons &) const = default;
};

// After and Shown hold the complete state after the click, not just what changed. A row inserted
// in the table must carry on from its predecessor, and the rows below it must be adapted: the
// second TexButton row expects bands on only because the first switched them off.
struct ToggleStep {
    const char *Click;
    Display After;
    Buttons Shown;
};

// One run of clicks from the start-up state, each checked after it is made.
const ToggleStep kSteps[] = {
    {"TexButton",
     {false, false, true, false, 0, true},
     {false, false, true, false, false, true, "0"}},
    {"TexButton",
     {true, false, true, false, 0, true},
     {true, false, true, false, false, true, "0"}},
    {"LightButton",
     {true, true, true, false, 0, true},
     {true, true, true, false, false, true, "0"}},
    {"WireButton", {true, true, false, true, 0, true}, {true, true, false, true, false, true, "0"}},
    {"WireButton", {true, true, false, true, 0, true}, {true, true, false, true, false, true, "0"}},
    {"FaceWireButton",
     {true, true, true, true, 0, true},
     {true, true, false, false, true, true, "0"}},
    {"FaceButton", {true, true, true, false, 0, true}, {true, true, true, false, false, true, "0"}},
    {"FaceButton", {true, true, true, false, 0, true}, {true, true, true, false, false, true, "0"}},
    {"SpeedButton2",
     {true, true, true, false, 1, true},
     {true, true, true, false, false, true, "1"}},
    {"SpeedButton2",
     {true, true, true, false, 0, true},
     {true, true, true, false, false, true, "0"}},
    {"DynaChg", {true, true, true, false, 0, false}, {true, true, true, false, false, false, "0"}},
    {"LightButton",
     {true, false, true, false, 0, false},
     {true, false, true, false, false, false, "0"}},
    {"DynaChg", {true, false, true, false, 0, true}, {true, false, true, false, false, true, "0"}},
};

using Toolbar = MainFormTest;

TEST_F(Toolbar, SwitchesFlipFlagsGLStateAndButtonsWithoutResampling) {
    // Gives the focus to a field first, so that the last check can tell whether a click took it
    // away.
    Focus(Field("UEdit"));
    const int runs = form->SampleRuns();
    const float corner = Plot().Heights[0][0];
    for (const ToggleStep &step : kSteps) {
        SCOPED_TRACE(step.Click);
        // Read anew for each click: a total over the run could not show which click redrew.
        const int swaps = form->SetupGL()->SwapCount();
        QTest::mouseClick(Button(step.Click), Qt::LeftButton);
        EXPECT_TRUE(DisplayOf(Plot()) == step.After);
        // Method stays null here because the caption is read straight from SpeedButton2 below.
        const Buttons shown{Button("TexButton")->Down(),
                            Button("LightButton")->Down(),
                            Button("FaceButton")->Down(),
                            Button("WireButton")->Down(),
                            Button("FaceWireButton")->Down(),
                            Button("DynaChg")->Down(),
                            nullptr};
        EXPECT_EQ(shown.T, step.Shown.T);
        EXPECT_EQ(shown.L, step.Shown.L);
        EXPECT_EQ(shown.F, step.Shown.F);
        EXPECT_EQ(shown.W, step.Shown.W);
        EXPECT_EQ(shown.FW, step.Shown.FW);
        EXPECT_EQ(shown.Dyna, step.Shown.Dyna);
        EXPECT_EQ(Str(Button("SpeedButton2")->text()), step.Shown.Method);
        // glIsEnabled asks the context current on this thread, so the view's context must still be
        // current after the click.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_1D) == GL_TRUE, Plot().ColourBands);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, Plot().Lighting);
        // One of three is always down.
        EXPECT_EQ(int(shown.F) + int(shown.W) + int(shown.FW), 1);
        // Display switches redraw at once; "Dynamic change" only flips its flag.
        const bool redraws = std::string(step.Click) != "DynaChg";
        EXPECT_EQ(form->SetupGL()->SwapCount() > swaps, redraws);
    }
    EXPECT_EQ(form->SampleRuns(), runs);
    EXPECT_EQ(Plot().Heights[0][0], corner);
    EXPECT_EQ(QApplication::focusWidget(), Field("UEdit")); // the entry was not ended
}

TEST_F(Toolbar, FaceButtonClickActsOnTheSendersNameOnly) {
    form->FaceButtonClick(Button("WireButton"));
    EXPECT_FALSE(Plot().ShowFaces);
    EXPECT_TRUE(Plot().ShowWires);
    // The state is now wires only, unlike the start-up state, so a handler that fell back to the
    // defaults would be noticed.
    form->FaceButtonClick(Button("TexButton")); // any other name changes nothing
    EXPECT_FALSE(Plot().ShowFaces);
    EXPECT_TRUE(Plot().ShowWires);
    form->FaceButtonClick(nullptr);
    EXPECT_TRUE(Plot().ShowWires);
}

TEST_F(Toolbar, DynaChgKeepsFourPixelsFromTheToolbarsEnd) {
    QWidget *dyna = form->DynaChg();
    // Widths go both up and down, so the button has to follow a shrinking bar as well as a growing
    // one.
    for (int width : {700, 1200, 640, 1000}) {
        form->resize(width, 600);
        QApplication::processEvents();
        EXPECT_EQ(form->SpeedBar()->width(), width);
        // QRect::right() is the last pixel inside, one less than the edge. At width 700 the edge
        // must be 696.
        EXPECT_EQ(dyna->geometry().right() + 1, width - 4) << width;
        EXPECT_EQ(dyna->y(), 4);
    }
}

// What the view shows of the surface: the spread of its colours (a surface drawn flat in
// one band is nearly uniform, one drawn over its height range runs through the bands) and
// the centre of its pixels, relative to the view's size.
struct SurfacePicture {
    double Spread = 0;
    // Fractions of the picture's width and height: 0.5 is the middle. Both stay 0 when no pixel
    // counts.
    double CentreX = 0, CentreY = 0;
    // Counts sampled pixels, about a quarter of the lit ones.
    int Pixels = 0;
};

// Makes one pass with running sums, then takes the spread as the standard deviation: the root of
// the mean square less the squared mean. Half pure red (255) and half pure green (510) gives a
// mean of 382.5 and a spread of 127.5.
SurfacePicture Measure(const QImage &picture) {
    double sum = 0, sum2 = 0, sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 30)
                continue; // background
            // Unequal weights keep colours of equal brightness apart; with a plain sum, pure red
            // and pure blue would both give 255 and add no spread.
            const double v = c.red() + 2.0 * c.green() + 3.0 * c.blue();
            sum += v;
            sum2 += v * v;
            sx += x;
            sy += y;
            ++n;
        }
    }
    SurfacePicture m;
    m.Pixels = n;
    if (n == 0)
        return m;
    const double mean = sum / n;
    // For a uniform picture, rounding can push the difference slightly below zero, and the root
    // would then be NaN.
    m.Spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    m.CentreX = sx / n / picture.width();
    m.CentreY = sy / n / picture.height();
    return m;
}

TEST_F(Toolbar, WithoutFacesAndWiresTheViewIsBlack) {
    // Proves that something is drawn to begin with; otherwise the black picture below would show
    // nothing about the flags.
    ASSERT_NE(GrabView().pixelColor(QPoint(400, 313)), QColor(Qt::black));
    // Set directly, since the three buttons always leave faces, wires or both switched on.
    Plot().ShowFaces = false;
    Plot().ShowWires = false;
    const QImage picture = GrabView();
    EXPECT_EQ(picture.pixelColor(picture.rect().center()), QColor(Qt::black));
    EXPECT_EQ(Measure(picture).Pixels, 0);
}

// ASSERT_EQ leaves only this helper on failure; the calling test goes on.
void UseFormula(MainFormTest &t, TMainForm &form, const char *text) {
    (void)t;
    form.Formula()->setPlainText(QString::fromLatin1(text));
    form.FormulaExit(form.Formula());
    ASSERT_EQ(Str(form.Status()), "OK.");
}

// In both cases the expected scale times the height range is 8: 80 * 0.1 and 0.4 * 20. The texts
// are ten characters wide, padded on the left, with three decimals.
struct FitCase {
    const char *Formula;
    double Zscale, Zmin, Zmax;
    const char *ScaleText, *MinText, *MaxText;
};

TEST_F(Toolbar, FitButtonFitsTheZRangeWithoutResampling) {
    const FitCase cases[] = {
        {"x+y", 0.1, -40, 40, "     0.100", "   -40.000", "    40.000"},
        {"9+0.01*x", 20, 8.8, 9.2, "    20.000", "     8.800", "     9.200"},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.Formula);
        UseFormula(*this, *form, c.Formula);
        const QImage before = GrabView();
        // Read after the formula is entered, because entering one samples the surface itself.
        const int runs = form->SampleRuns();
        QTest::mouseClick(Button("ResizeButton"), Qt::LeftButton);
        EXPECT_EQ(form->SampleRuns(), runs);
        // Heights are single precision: the statistics carry their rounding.
        EXPECT_NEAR(Plot().Zscale, c.Zscale, 1e-4 * c.Zscale);
        EXPECT_NEAR(Plot().Zmin, c.Zmin, 1e-4);
        EXPECT_NEAR(Plot().Zmax, c.Zmax, 1e-4);
        EXPECT_EQ(Str(Field("ZscaleEdit")->text()), c.ScaleText);
        EXPECT_EQ(Str(Field("ZminEdit")->text()), c.MinText);
        EXPECT_EQ(Str(Field("ZmaxEdit")->text()), c.MaxText);

        // The camera follows: the centre of the fitted plot box projects to the middle of
        // the view.
        GLdouble p[16]; // column major
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        // The centre in scaled units: 0 for x+y, and 9 * 20 = 180 for the second formula, where a
        // camera still aimed at height 0 would miss.
        const double zc = (Plot().Zmax + Plot().Zmin) * 0.5 * Plot().Zscale;
        // Multiplies the matrix by the point (0, 0, zc, 1), so only its third and fourth columns
        // count. The modelview matrix is left out: the projection matrix has to hold the whole
        // camera.
        const double clipX = p[8] * zc + p[12], clipY = p[9] * zc + p[13];
        const double clipW = p[11] * zc + p[15];
        EXPECT_NEAR(clipX / clipW, 0, 1e-3);
        EXPECT_NEAR(clipY / clipW, 0, 1e-3);
        // A point behind the eye would pass the two checks above as well, since dividing by a
        // negative w still gives 0.
        EXPECT_GT(clipW, 0); // in front of the eye

        // The surface is drawn through its bands, not flat in one of them, in the middle
        // of the view.
        const QImage after = GrabView();
        const SurfacePicture fitted = Measure(after), unfitted = Measure(before);
        // Measure samples every second pixel both ways, hence the 4; the surface must cover over a
        // twentieth of the samples.
        EXPECT_GT(fitted.Pixels, after.width() * after.height() / 4 / 20);
        EXPECT_GT(fitted.Spread, 100.0);
        EXPECT_NEAR(fitted.CentreX, 0.5, 0.1);
        EXPECT_NEAR(fitted.CentreY, 0.5, 0.1);
        // Unfitted, heights from 8.8 to 9.2 take up only 2% of the range -10 to 10, so this
        // surface must gain much more colour from the fit.
        if (std::string(c.Formula) == "9+0.01*x") {
            EXPECT_GT(fitted.Spread, 3 * unfitted.Spread);
        }
        // Back to the start-up range, so that the next case's picture before the fit is not drawn
        // with this case's fitted values.
        Plot().Zscale = 1;
        Plot().Zmin = -10;
        Plot().Zmax = 10;
    }
}

TEST_F(Toolbar, FitOfAConstantSurfaceKeepsTheRange) {
    // Highest and lowest are both 3: the height range is zero and gives no finite scale, so the
    // fit must leave the old values.
    UseFormula(*this, *form, "3");
    QTest::mouseClick(Button("ResizeButton"), Qt::LeftButton);
    EXPECT_EQ(Plot().Zscale, 1);
    EXPECT_EQ(Plot().Zmin, -10);
    EXPECT_EQ(Plot().Zmax, 10);
    EXPECT_EQ(Str(Field("ZscaleEdit")->text()), "     1.000");
    const QImage picture = GrabView();
    EXPECT_NE(picture.pixelColor(picture.rect().center()), QColor(Qt::black));
}

TEST_F(Toolbar, AboutOpensOneNonModalDialogFromButtonAndMenu) {
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    TaboutDlg *about = form->AboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    form->findChild<QAction *>(QStringLiteral("HelpAboutItem"))->trigger();
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    // Searches the form's children, so a second dialog created under the form would be counted
    // even if AboutDialog() still returned the first.
    EXPECT_EQ(form->findChildren<TaboutDlg *>().size(), 1);
    EXPECT_EQ(form->AboutDialog(), about);
    // A hidden dialog must come back as the same object, so the old pointer is checked again after
    // the menu item.
    about->hide();
    form->findChild<QAction *>(QStringLiteral("HelpAboutItem"))->trigger();
    EXPECT_TRUE(about->isVisible());
    // The main window stays usable meanwhile.
    QTest::mouseClick(Button("TexButton"), Qt::LeftButton);
    // Bands are on at start-up, so one click that gets through switches them off.
    EXPECT_FALSE(Plot().ColourBands);
}

TEST_F(Toolbar, QuitClosesTheWindow) {
    form->findChild<QAction *>(QStringLiteral("Quit1"))->trigger();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace morlaine::test
