// The OpenGL view component under a real X server with Mesa: context set-up and its
// failures, events, presenting, settings, and the scene drawn through it.
#include "glview/setup_gl.h"
#include "platform/gl_context.h"
#include "platform/message_box.h"
#include "render/scene.h"
#include "support/gl_setup_step_name.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace morlaine {
namespace {

// A stand-in for the main window: one view filling the form, with the main window's
// stored settings, its events logged and, when asked, wired to the scene.
class TestForm : public QWidget {
public:
    // The handlers log in both modes. With drawScene they also run the scene in the order it
    // needs: the fixed state once at init, the viewport and camera at each resize, and the drawing
    // at each draw. The view and the layout are children of the form, so Qt deletes them with it.
    explicit TestForm(bool drawScene = false) : drawScene_(drawScene) {
        resize(320, 240);
        view = new TSetupGL(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        view->SetProfondeurCouleur(t24bits);
        view->SetProfondeurTampon(t24bits);
        view->SetProfondeurStencil(t16bits);
        view->SetProfondeurAccum(t16bits);
        view->UtiliserDoubleTampon = true;
        view->UtiliserStencilTampon = false;
        view->UtiliserAccumulationTampon = false;
        // Double buffering is decided by this set; tests that want a single buffer replace it
        // before Load, because the set-up reads it there.
        view->FormatPixels = {pxDoubleBuffer, pxDrawToWindow, pxSupportOpenGL};
        view->OnInit = [this](TSetupGL *) {
            log.push_back("init");
            if (drawScene_)
                ApplyFixedGLState();
        };
        view->OnResize = [this](TSetupGL *sender) {
            log.push_back("resize");
            if (drawScene_) {
                SetupViewport(sender->width(), sender->height());
                SetupCamera(*plot, sender->width(), sender->height());
            }
        };
        view->OnDraw = [this](TSetupGL *) {
            log.push_back("draw");
            if (drawScene_)
                SetupGLDraw(*plot);
        };
        // The plot has to be filled before Load, which raises the first resize and draw.
        SetDefaultPlot();
    }
    // Releases the context while the log and the plot still exist. The child view is deleted
    // later, by the base class, when the members its handlers use are already gone; after a
    // release it raises no more events.
    ~TestForm() override { view->ReleaseContext(this); }

    // Build the layout, then let the view create its context, as the layout loader does.
    void Load() {
        // A form that has not been shown has not laid out its children yet. Activating the layout
        // gives the view its real size before the first resize event reports it.
        layout()->activate();
        view->Loaded();
    }

    // A box from -10 to 10 on each axis, seen from 30 units away, with coloured faces only. The
    // heights are left alone, so they stay a flat plane at 0 until a test writes others.
    void SetDefaultPlot() {
        PlotState &p = *plot;
        p.Xmin = p.Ymin = p.Zmin = -10;
        p.Xmax = p.Ymax = p.Zmax = 10;
        p.Xsegs = p.Ysegs = 20;
        p.Zscale = 1;
        p.ViewDist = 30, p.ViewRotX = 60, p.ViewRotZ = 45;
        p.DrawMethod = 0;
        p.ColourBands = true, p.ShowFaces = true, p.ShowWires = false, p.Lighting = false;
    }

    TSetupGL *view = nullptr;
    std::vector<std::string> log;
    std::unique_ptr<PlotState> plot = std::make_unique<PlotState>();

private:
    bool drawScene_;
};

struct Box {
    QString caption, text;
};

// Gathers the error boxes raised during a test, so that a test can check for exactly one or for
// none.
class SetupGL : public testing::Test {
protected:
    void SetUp() override {
        // The hook captures this fixture, so it must be taken out before the fixture is destroyed.
        platform::SetErrorBoxHook([this](const QString &caption, const QString &text) {
            boxes.push_back({caption, text});
        });
    }
    void TearDown() override {
        // The hook and the injected failure both outlive a single test; left in place, they would
        // reach the next one.
        platform::SetErrorBoxHook({});
        platform::InjectGLSetupFailure(std::nullopt);
    }
    // A failed ASSERT leaves only this function, not the calling test, and requires it to return
    // void. Handling the pending events afterwards lets the resizes and exposures caused by
    // showing arrive before the test goes on.
    static void ShowAndWait(QWidget &w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
    }
    // Resizes the form on screen and waits until the view has its new size.
    static void ResizeAndWait(TestForm &form, int w, int h) {
        // The wait ends at the first change of size, so the size asked for must differ from the
        // present one; otherwise it runs its full five seconds and fails.
        const QSize before = form.view->size();
        form.resize(w, h);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.view->size() != before; }, 5000));
        QCoreApplication::processEvents();
    }
    // What is on screen in the view.
    static QImage Grab(TSetupGL &view) {
        // Reads the screen through the window's id rather than asking the widget to paint, so the
        // view must be visible.
        return QGuiApplication::primaryScreen()->grabWindow(view.winId()).toImage();
    }

    std::vector<Box> boxes;
};

TEST_F(SetupGL, LoadedCreatesTheContextThenRaisesInitResizeAndAFirstDraw) {
    TestForm form;
    EXPECT_FALSE(form.view->ContextReady());
    form.Load();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(form.view->ContextReady());
    // The events are raised inside Loaded, without the event loop. Init has to come first because
    // it sets the state, and resize before draw because the first frame needs its viewport and
    // camera.
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "resize", "draw"}));
    // 0x25 is 0x01 for double buffer, 0x04 for drawing to a window and 0x20 for OpenGL support.
    EXPECT_EQ(form.view->PixelFlags, 0x25);
    const QSurfaceFormat f = form.view->ActualFormat();
    // A driver may give more bits than requested, so the sizes are lower bounds.
    EXPECT_GE(f.depthBufferSize(), 24);
    EXPECT_GE(f.redBufferSize(), 8);
    EXPECT_EQ(f.swapBehavior(), QSurfaceFormat::DoubleBuffer);
    // glGetString returns null when no context is current.
    EXPECT_NE(glGetString(GL_VERSION), nullptr) << "the context is current after Loaded";

    form.log.clear();
    form.view->Redraw();
    EXPECT_EQ(form.log, (std::vector<std::string>{"draw"}));
}

TEST_F(SetupGL, AViewMadeInsideAWindowOnScreenStillGetsItsFormatAndShows) {
    TestForm form(true);
    // Shown before Load, unlike in most tests here: a surface format must be set before the native
    // window is created, so a form already on screen is the harder case.
    ShowAndWait(form);
    form.Load();
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(form.view->ContextReady());
    EXPECT_TRUE(form.view->isVisible());
    // The view has a native window of its own, which can be exposed later than the form around it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.view->windowHandle()->isExposed(); }));
    form.view->Redraw();
    const QImage img = Grab(*form.view);
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::white))
        << "a flat plane at height 0 is white";
    EXPECT_GE(form.view->ActualFormat().depthBufferSize(), 24);
    GLint depthBits = 0;
    // Asks the context itself, since the format reported by Qt alone would not prove what the
    // framebuffer holds.
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
}

TEST_F(SetupGL, TheSceneColoursTheMiddleOfTheViewAndIsBlackWithNothingShown) {
    TestForm form(true);
    form.Load();
    ShowAndWait(form);
    // A flat plane at height -1: its band colour is (0.64, 0.2916, 0), not white.
    PlotState &p = *form.plot;
    // The bounds are inclusive because 20 segments have 21 grid points in each direction.
    for (int i = 0; i <= p.Xsegs; ++i)
        for (int j = 0; j <= p.Ysegs; ++j)
            p.Heights[i][j] = -1;
    // Called once the heights have been written directly and before the redraw that must show
    // them.
    NewHeightsGeneration(p);
    form.view->Redraw();
    QImage img = Grab(*form.view);
    ASSERT_FALSE(img.isNull());
    QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
    // 0.64 of 255 is 163.2 and 0.2916 of 255 is 74.4; the margin of 3 allows for rounding on the
    // way to the screen.
    EXPECT_NEAR(c.red(), 163, 3);
    EXPECT_NEAR(c.green(), 74, 3);
    EXPECT_NEAR(c.blue(), 0, 3);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::black)) << "the plane does not reach the corner";

    // With neither faces nor wires, only the cleared background may remain. This also shows that
    // the earlier frame is really replaced.
    p.ShowFaces = false;
    p.ShowWires = false;
    form.view->Redraw();
    img = Grab(*form.view);
    // Every seventh pixel is enough to meet a drawn surface, and ASSERT stops at the first wrong
    // one instead of reporting thousands.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;

    // Wires alone, grey without bands.
    p.ShowWires = true;
    p.ColourBands = false;
    form.view->Redraw();
    img = Grab(*form.view);
    int grey = 0;
    // Which pixels a line covers depends on the rasteriser, so the test counts pixels of exactly
    // this grey instead of looking at fixed places.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            grey += img.pixelColor(x, y) == QColor(128, 128, 128) ? 1 : 0;
    EXPECT_GT(grey, 100);
}

TEST_F(SetupGL, FixedStateAfterInit) {
    // The scene must be asked for, because the fixed state is applied in the init handler only
    // then. No window is shown: the queries need just the current context that Loaded leaves
    // behind.
    TestForm form(true);
    form.Load();
    ASSERT_TRUE(form.view->ContextReady());
    GLfloat v[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
    EXPECT_EQ(v[0] + v[1] + v[2] + v[3], 0.0f);
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL})
        EXPECT_TRUE(glIsEnabled(cap)) << cap;
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint twoSide = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    EXPECT_EQ(twoSide, 1);
    // OpenGL returns a light position in eye coordinates, as transformed by the model-view matrix
    // in force when it was set. A fourth component of 0 marks a directional light.
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[0], -1);
    EXPECT_FLOAT_EQ(v[2], -1);
    EXPECT_FLOAT_EQ(v[3], 0);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[1], 0.7f);
    // Shininess is checked on the back and specular on both sides, because the two settings do not
    // cover the same faces.
    glGetMaterialfv(GL_BACK, GL_SHININESS, v);
    EXPECT_FLOAT_EQ(v[0], 40);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[0], 1);
    glGetMaterialfv(GL_BACK, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[0], 0) << "back faces keep the default specular";
    GLint param = 0;
    // With this parameter the current colour replaces the ambient and diffuse material, while
    // specular and shininess keep the values set above.
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &param);
    EXPECT_EQ(param, GL_AMBIENT_AND_DIFFUSE);
}

// ---------------------------------------------------------------------------------------
// Camera

using Mat = std::array<double, 16>; // column major, as OpenGL

// Gives a times b, so a vertex meets b first and a last. The element at column c and row r is
// stored at c * 4 + r, and the sums build up in a matrix that starts at zero.
Mat Mul(const Mat &a, const Mat &b) {
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}
Mat Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
// In column-major order the fourth column, elements 12 to 14, holds the shift.
Mat Translate(double x, double y, double z) {
    Mat m = Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}
// Each group of four numbers is a column, so the sines look transposed. A positive angle turns y
// towards z, as glRotate does.
Mat RotateX(double deg) {
    const double a = deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
// A positive angle turns x towards y.
Mat RotateZ(double deg) {
    const double a = deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
// The same matrix as gluPerspective. Dividing by 360 instead of 180 halves the angle: 45 degrees
// gives the tangent of 22.5, so t is about 2.414. The -1 puts -z into w, and depths n and f end up
// at -1 and 1 after the division.
Mat Perspective(double fovy, double aspect, double n, double f) {
    const double t = 1 / std::tan(fovy * std::numbers::pi / 360);
    return {t / aspect,          0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0,
            2 * f * n / (n - f), 0};
}

struct CameraCase {
    double dist, rotX, rotZ, xmin, xmax, ymin, ymax, zmin, zmax, zscale;
    int width, height;
};

TEST_F(SetupGL, ProjectionMatrixIsPerspectiveDistanceTiltTurnAndCentring) {
    TestForm form;
    form.Load();
    ASSERT_TRUE(form.view->ContextReady());
    // The cases vary one thing the formula could get wrong: boxes that are off centre, negative
    // and large angles, a z scale other than 1, narrow views and a height of zero.
    const CameraCase cases[] = {
        {30, 60, 45, -10, 10, -10, 10, -10, 10, 1, 320, 240},
        {12.5, -20, 200, 0, 4, -3, 1, 0, 10, 2, 640, 480},
        {100, 0, 0, -1, 1, -1, 1, -10, 10, 2, 200, 0}, // height 0 taken as 1
        {0.5, 90, -45, 2, 8, 2, 8, -1, 3, 0.5, 100, 300},
    };
    for (const CameraCase &c : cases) {
        PlotState &p = *form.plot;
        p.ViewDist = c.dist, p.ViewRotX = c.rotX, p.ViewRotZ = c.rotZ;
        p.Xmin = c.xmin, p.Xmax = c.xmax, p.Ymin = c.ymin, p.Ymax = c.ymax;
        p.Zmin = c.zmin, p.Zmax = c.zmax, p.Zscale = c.zscale;
        // Set to projection on purpose, so that the model-view mode found at the end can only come
        // from SetupCamera.
        glMatrixMode(GL_PROJECTION);
        SetupCamera(p, c.width, c.height);
        // The conversion comes before the division; as integers, 320 / 240 would give 1.
        const double aspect = double(c.width) / (c.height == 0 ? 1 : c.height);
        // Built from left to right, but a vertex passes through it from right to left: it is
        // centred, turned about z, tilted about x, moved away from the eye and then projected.
        Mat expected = Perspective(45, aspect, 1, 1000);
        expected = Mul(expected, Translate(0, 0, -c.dist));
        expected = Mul(expected, RotateX(-c.rotX));
        expected = Mul(expected, RotateZ(-c.rotZ));
        // Only z is scaled, because the heights are stretched when drawn. In the second case z
        // runs from 0 to 10 at scale 2, so the shift is -10.
        expected = Mul(expected, Translate(-(c.xmax + c.xmin) / 2, -(c.ymax + c.ymin) / 2,
                                           -(c.zmax + c.zmin) * c.zscale / 2));
        Mat actual{};
        glGetDoublev(GL_PROJECTION_MATRIX, actual.data());
        // OpenGL may keep its matrices in single precision, so the tolerance grows with the
        // element: about 0.001 for a value of 100.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(actual[k], expected[k], 1e-5 * (1 + std::abs(expected[k])))
                << "element " << k << " for distance " << c.dist;
        Mat modelView{};
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
        // Exact equality is fair here, since ones and zeros have exact representations.
        EXPECT_EQ(modelView, Identity());
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(SetupGL, ViewportTakesAHeightOfZeroAsOne) {
    TestForm form;
    form.Load();
    ASSERT_TRUE(form.view->ContextReady());
    GLint vp[4];
    // eh is the expected viewport height; it differs from h only in the zero case.
    for (auto [w, h, eh] : {std::tuple{200, 0, 1}, std::tuple{320, 240, 240}}) {
        SetupViewport(w, h);
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], 0);
        EXPECT_EQ(vp[1], 0);
        EXPECT_EQ(vp[2], w);
        EXPECT_EQ(vp[3], eh);
    }
}

// ---------------------------------------------------------------------------------------
// Failures

struct FailureCase {
    platform::GLSetupStep step;
    const char *caption;
};

// SetupGL is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SetupFailure : public SetupGL, public testing::WithParamInterface<FailureCase> {};

TEST_P(SetupFailure, OneBoxForTheFailingStepNoInitAndABlackViewWithoutEvents) {
    // Must come before Load, which runs the set-up steps; TearDown takes it back.
    platform::InjectGLSetupFailure(GetParam().step);
    TestForm form;
    form.Load();
    // ASSERT, because the next lines index the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8(GetParam().caption));
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_FALSE(boxes[0].text.endsWith(QLatin1Char('.')));
    EXPECT_FALSE(form.view->ContextReady());
    EXPECT_TRUE(form.log.empty());

    // Goes through each way an event could still be raised: showing, a real resize, and direct
    // calls to Redraw and Resize.
    ShowAndWait(form);
    ResizeAndWait(form, 400, 300);
    form.view->Redraw();
    form.view->Resize();
    EXPECT_TRUE(form.log.empty()) << "no resize or draw event after a failed set-up";
    EXPECT_EQ(boxes.size(), 1u);
    const QImage img = Grab(*form.view);
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::black));
}

// Each step has its own caption, which tells the user how far the set-up got. The accents are why
// the captions are converted from UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Steps, SetupFailure,
    testing::Values(
        FailureCase{platform::GLSetupStep::ChoosePixelFormat, "Choix du format de pixels"},
        FailureCase{platform::GLSetupStep::SetPixelFormat, "Affectation du format de pixels"},
        FailureCase{platform::GLSetupStep::CreateContext, "Création de la passerelle OpenGL"},
        FailureCase{platform::GLSetupStep::MakeCurrent, "Activation de la passerelle OpenGL"}),
    [](const auto &c) { return test::GLSetupStepName(c.param.step); });

// ---------------------------------------------------------------------------------------
// Events and presenting

TEST_F(SetupGL, ResizeRaisesOnResizeOnlyWhileTheContextIsReady) {
    TestForm form;
    ShowAndWait(form);
    ResizeAndWait(form, 300, 200);
    // The real resize above and this direct call must both stay silent before Load.
    form.view->Resize();
    EXPECT_TRUE(form.log.empty()) << "before the context exists";

    form.Load();
    form.log.clear();
    ResizeAndWait(form, 360, 250);
    ASSERT_FALSE(form.log.empty());
    // Only the first entry is checked, because the window system may add exposures, and so draws,
    // after a real resize. The direct call below has no such company and is compared in full.
    EXPECT_EQ(form.log.front(), "resize");
    form.log.clear();
    form.view->Resize();
    EXPECT_EQ(form.log, (std::vector<std::string>{"resize"})) << "a resize never redraws";

    QObject *chained = nullptr;
    form.view->PrevOwnerDestroy = [&chained](QObject *sender) { chained = sender; };
    form.view->ReleaseContext(&form);
    EXPECT_EQ(chained, &form);
    EXPECT_FALSE(form.view->ContextReady());
    form.log.clear();
    // After a release the view must behave as it did before the context existed, for real and
    // direct resizes alike.
    ResizeAndWait(form, 300, 220);
    form.view->Resize();
    form.view->Redraw();
    EXPECT_TRUE(form.log.empty()) << "after release";
}

TEST_F(SetupGL, PresentSwapsOnlyWithDoubleBufferInTheFormat) {
    {
        TestForm form;
        form.Load();
        // Load has already raised a draw, so drawing and presenting are counted apart.
        EXPECT_EQ(form.view->SwapCount(), 0) << "a hidden view shows nothing";
        ShowAndWait(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.view->windowHandle()->isExposed(); }));
        // The number of frames caused by exposure is up to the window system, so later counts are
        // taken relative to this one.
        const int shown = form.view->SwapCount();
        EXPECT_GE(shown, 1) << "exposing the view presents a frame";
        form.view->Redraw();
        form.view->OnDraw = nullptr;
        form.view->Redraw();
        EXPECT_EQ(form.view->SwapCount(), shown + 2) << "swaps even without a draw handler";
        form.view->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.view->windowHandle()->isExposed(); }));
        // Read only after the window is known to be unexposed; a late frame before that could
        // still raise the count.
        const int hidden = form.view->SwapCount();
        form.view->Redraw();
        EXPECT_EQ(form.view->SwapCount(), hidden) << "nothing reaches a hidden view";
    }
    {
        TestForm form;
        form.view->FormatPixels = {pxDrawToWindow, pxSupportOpenGL};
        form.view->UtiliserDoubleTampon = true; // read by nothing
        form.Load();
        ASSERT_TRUE(form.view->ContextReady());
        // 0x25 without the double-buffer flag 0x01.
        EXPECT_EQ(form.view->PixelFlags, 0x24);
        ShowAndWait(form);
        form.view->Redraw();
        // A single buffer is drawn straight to the window and has nothing to swap, yet the draw
        // handler still runs.
        EXPECT_EQ(form.view->SwapCount(), 0);
        EXPECT_EQ(form.log.back(), "draw");
    }
}

// RedrawAndGrab draws one frame and reads it back before presenting it: right way up, at
// the view's size, and the very pixels the screen then shows; with one buffer or two.
TEST_F(SetupGL, RedrawAndGrabReadsTheFrameItPresentsRightWayUp) {
    for (const bool doubleBuffer : {true, false}) {
        SCOPED_TRACE(doubleBuffer ? "double buffer" : "single buffer");
        TestForm form;
        if (!doubleBuffer)
            form.view->FormatPixels = {pxDrawToWindow, pxSupportOpenGL};
        EXPECT_TRUE(form.view->RedrawAndGrab().isNull()) << "no context yet";
        EXPECT_TRUE(form.log.empty()) << "nothing drawn without a context";
        form.Load();
        ShowAndWait(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.view->windowHandle()->isExposed(); }));
        // Black, with a green block in OpenGL's lower-left corner, 40 x 30.
        form.view->OnDraw = [&form](TSetupGL *) {
            form.log.push_back("draw");
            // glClear obeys the scissor box, so the test is switched off first to let black cover
            // the whole view; the second clear is then confined to the corner block.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 40, 30);
            glClearColor(0, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
        form.log.clear();
        // Taken after exposure, so the difference counts only the frame grabbed below.
        const int swaps = form.view->SwapCount();
        const QImage frame = form.view->RedrawAndGrab();
        EXPECT_EQ(form.log, (std::vector<std::string>{"draw"}));
        EXPECT_EQ(form.view->SwapCount(), swaps + (doubleBuffer ? 1 : 0));
        ASSERT_EQ(frame.size(), form.view->size());
        EXPECT_EQ(frame.format(), QImage::Format_RGB32);
        const int h = frame.height();
        // OpenGL counts rows from the bottom and QImage from the top, so the block covers columns
        // 0 to 39 and rows h - 30 to h - 1. The four checks near it take two pixels inside and the
        // two just past its right and upper edges; a flipped image would fail them.
        EXPECT_EQ(frame.pixel(0, h - 1), 0xff00ff00u) << "bottom-left is green";
        EXPECT_EQ(frame.pixel(39, h - 30), 0xff00ff00u);
        EXPECT_EQ(frame.pixel(40, h - 1), 0xff000000u);
        EXPECT_EQ(frame.pixel(0, h - 31), 0xff000000u);
        EXPECT_EQ(frame.pixel(0, 0), 0xff000000u) << "top-left is black";
        const QImage screen = Grab(*form.view).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), frame.size());
        // The mask leaves out the top byte, which carries no colour in this format.
        int different = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < frame.width(); ++x)
                different += (frame.pixel(x, y) & 0xffffffu) != (screen.pixel(x, y) & 0xffffffu);
        EXPECT_EQ(different, 0);
    }
}

TEST_F(SetupGL, MouseEventsCarryButtonModifiersAndPosition) {
    TestForm form;
    form.Load();
    ShowAndWait(form);
    struct Event {
        std::string kind;
        Qt::MouseButton button;
        Qt::KeyboardModifiers shift;
        int x, y;
    };
    std::vector<Event> events;
    // Makes a handler that tags each event with its kind. The kind is captured by value because
    // the handler outlives this call, while the list is shared by reference.
    auto record = [&events](const std::string &kind) {
        return
            [&events, kind](TSetupGL *, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                events.push_back({kind, b, s, x, y});
            };
    };
    form.view->OnMouseDown = record("down");
    form.view->OnMouseMove = record("move");
    form.view->OnMouseUp = record("up");
    QTest::mousePress(form.view, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 34));
    QTest::mouseMove(form.view, QPoint(40, 50));
    QTest::mouseRelease(form.view, Qt::RightButton, Qt::NoModifier, QPoint(41, 52));
    // At least three, because the window system may add moves of its own. The press is therefore
    // looked up from the front, and the release and the move before it from the back.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, "down");
    EXPECT_EQ(events.front().button, Qt::RightButton);
    EXPECT_EQ(events.front().shift, Qt::ShiftModifier);
    EXPECT_EQ(events.front().x, 12);
    EXPECT_EQ(events.front().y, 34);
    const Event &move = events[events.size() - 2];
    EXPECT_EQ(move.kind, "move");
    EXPECT_EQ(move.x, 40);
    EXPECT_EQ(move.y, 50);
    EXPECT_EQ(events.back().kind, "up");
    EXPECT_EQ(events.back().button, Qt::RightButton);
    EXPECT_EQ(events.back().x, 41);
    EXPECT_EQ(events.back().y, 52);
}

// ---------------------------------------------------------------------------------------
// Settings

TEST(PixelFlags, OneFlagPerMemberAndGdiOnlyWithoutDoubleBuffer) {
    struct Case {
        TFormatPixels set;
        uint16_t flags;
    };
    // The flags of the members add up, except that GDI support is dropped beside double buffering.
    // All seven members, 0x7F, give 0x102F without 0x10; taking out double buffering, 0x7E,
    // removes 0x01 and brings 0x10 back, giving 0x103E.
    const Case cases[] = {
        {{pxDoubleBuffer, pxDrawToWindow, pxSupportOpenGL}, 0x25},
        {{}, 0},
        {{pxDoubleBuffer}, 0x0001},
        {{pxDrawToWindow}, 0x0004},
        {{pxSupportGDI}, 0x0010},
        {{pxSupportGDI, pxDoubleBuffer}, 0x0001},
        {{pxSupportOpenGL}, 0x0020},
        {{pxDrawToBitmap}, 0x0008},
        {{pxStereo}, 0x0002},
        {{pxGenericAccelerated}, 0x1000},
        {TFormatPixels::FromBits(0x7F), 0x102F},
        {TFormatPixels::FromBits(0x7E), 0x103E},
    };
    // The flags depend only on the set, so a view that is never loaded will do.
    TSetupGL view(nullptr);
    for (const Case &c : cases) {
        view.FormatPixels = c.set;
        view.BuildPixelFlags();
        EXPECT_EQ(view.PixelFlags, c.flags) << "set bits 0x" << std::hex << int(c.set.Bits());
    }
}

TEST(DepthSettings, MapOrdinalsToBitsAndBack) {
    TSetupGL view(nullptr);
    using Set = void (TSetupGL::*)(TTamponBits);
    using Get = TTamponBits (TSetupGL::*)() const;
    using Bits = int32_t (TSetupGL::*)() const;
    // Pointers to members let the four depth settings go through the same values, each with its
    // own setter, getter and bit count.
    const std::tuple<Set, Get, Bits> properties[] = {
        {&TSetupGL::SetProfondeurCouleur, &TSetupGL::ProfondeurCouleur, &TSetupGL::ColourBits},
        {&TSetupGL::SetProfondeurTampon, &TSetupGL::ProfondeurTampon, &TSetupGL::DepthBits},
        {&TSetupGL::SetProfondeurStencil, &TSetupGL::ProfondeurStencil, &TSetupGL::StencilBits},
        {&TSetupGL::SetProfondeurAccum, &TSetupGL::ProfondeurAccum, &TSetupGL::AccumBits},
    };
    // Ordinals outside the three known ones, here 3 and 200, are stored as 16 bits and read back
    // as t16bits.
    const std::tuple<int, int32_t, TTamponBits> values[] = {
        {t16bits, 16, t16bits}, {t24bits, 24, t24bits}, {t32bits, 32, t32bits},
        {3, 16, t16bits},       {200, 16, t16bits},
    };
    for (const auto &[set, get, bits] : properties)
        for (const auto &[ordinal, stored, readBack] : values) {
            (view.*set)(static_cast<TTamponBits>(ordinal));
            EXPECT_EQ((view.*bits)(), stored) << "ordinal " << ordinal;
            EXPECT_EQ((view.*get)(), readBack) << "ordinal " << ordinal;
        }
}

TEST(RequestedFormat, StencilAndDoubleBufferFollowTheirSwitches) {
    TSetupGL view(nullptr);
    view.SetProfondeurCouleur(t24bits);
    view.SetProfondeurTampon(t32bits);
    view.SetProfondeurStencil(t32bits);
    view.SetProfondeurAccum(t32bits);
    view.FormatPixels = {pxDrawToWindow, pxSupportOpenGL};
    // Set against the format set above, to show that the single buffer requested below follows
    // FormatPixels and not this switch.
    view.UtiliserDoubleTampon = true;
    QSurfaceFormat f = view.RequestedFormat();
    // A stencil depth of 32 is stored, but nothing is requested while its switch is off.
    EXPECT_EQ(f.stencilBufferSize(), 0);
    EXPECT_EQ(f.depthBufferSize(), 32);
    // 24 colour bits are shared as 8 for each of the three channels.
    EXPECT_EQ(f.redBufferSize(), 8);
    EXPECT_EQ(f.swapBehavior(), QSurfaceFormat::SingleBuffer);
    EXPECT_FALSE(f.stereo());
    // The scene uses the matrix stack and fixed lighting, which a core profile does not offer.
    EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile);

    view.UtiliserStencilTampon = true;
    view.FormatPixels = {pxDoubleBuffer, pxStereo};
    view.SetProfondeurCouleur(t16bits);
    f = view.RequestedFormat();
    EXPECT_EQ(f.stencilBufferSize(), 32);
    EXPECT_EQ(f.swapBehavior(), QSurfaceFormat::DoubleBuffer);
    EXPECT_TRUE(f.stereo());
    // 16 does not divide evenly by three, so the sum is checked and not the single channels.
    EXPECT_EQ(f.redBufferSize() + f.greenBufferSize() + f.blueBufferSize(), 16);
}

TEST_F(SetupGL, DesignModePaintsThePlaceholderAndCreatesNoContext) {
    // The second argument turns on design mode. The checks that follow read the constructor's
    // defaults, before anything is set.
    TSetupGL view(nullptr, true);
    EXPECT_EQ(view.size(), QSize(100, 100));
    EXPECT_EQ(view.ColourBits(), 16);
    EXPECT_EQ(view.DepthBits(), 16);
    EXPECT_EQ(view.StencilBits(), 16);
    EXPECT_EQ(view.AccumBits(), 16);
    EXPECT_TRUE(view.UtiliserDoubleTampon);
    EXPECT_FALSE(view.UtiliserStencilTampon || view.UtiliserAccumulationTampon);
    EXPECT_EQ(view.FormatPixels, (TFormatPixels{pxDoubleBuffer, pxDrawToWindow, pxSupportOpenGL}));
    bool inited = false;
    view.OnInit = [&inited](TSetupGL *) { inited = true; };
    view.Loaded();
    EXPECT_FALSE(view.ContextReady());
    EXPECT_FALSE(inited);
    EXPECT_TRUE(boxes.empty());

    view.resize(300, 200);
    // The view is never shown, so this grab is its very first paint, on which the frame check at
    // the end depends.
    const QImage img = view.grab().toImage();
    int white = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            white += c == QColor(Qt::white);
            // Counts only strong blue, leaving out the paler pixels at smoothed letter edges.
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    EXPECT_GT(white, img.width() * img.height() / 2);
    EXPECT_GT(blue, 100) << "the words Setup and GL";
    // The texts sit in the middle: nothing blue in the top quarter.
    for (int y = 0; y < img.height() / 4; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            ASSERT_FALSE(c.blue() > 200 && c.red() < 60 && c.green() < 60) << x << "," << y;
        }
    // The frame is drawn with the canvas pen: 1 pixel wide the first time; every paint
    // leaves the pen 3 wide, so the next frame is wider.
    const int y = img.height() / 4;
    // Row 50 of 200 is crossed here by the left side of the frame alone, so the columns from 0 on
    // give its width.
    EXPECT_EQ(img.pixelColor(0, y), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(1, y), QColor(Qt::white));
    const QImage again = view.grab().toImage();
    // A pen 3 wide centred on column 0 covers columns -1 to 1, of which two are inside the view;
    // column 2 is white again.
    EXPECT_EQ(again.pixelColor(0, y), QColor(Qt::black));
    EXPECT_EQ(again.pixelColor(1, y), QColor(Qt::black));
    EXPECT_EQ(again.pixelColor(2, y), QColor(Qt::white));
}

} // namespace
} // namespace morlaine
