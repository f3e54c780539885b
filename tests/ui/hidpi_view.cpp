// The view on a screen scaled by 2: the viewport is in device
// pixels, so the surface fills the whole view and not its lower-left quarter; a change of
// screen, which changes the device pixel ratio without a resize, sets the viewport again;
// the axes' numbers are drawn in device pixels, at twice the pixels a side.
#include "engine/eval.h"
#include "glview/setup_gl.h"
#include "render/axes_overlay.h"
#include "ui/axes_glyphs.h"
#include "ui/formula_box.h"
#include "ui/main_form.h"
#include "ui/speed_button.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace morlaine {
namespace {

// The scale is read when the application starts: set it before main makes it.
const bool ScaledByTwo = setenv("QT_SCALE_FACTOR", "2", 1) == 0;

std::array<GLint, 4> Viewport(TSetupGL *view) {
    view->Redraw(); // leaves the view's context current
    std::array<GLint, 4> vp{};
    glGetIntegerv(GL_VIEWPORT, vp.data());
    return vp;
}

// The smallest rectangle holding every pixel that is not the black background.
QRect PictureBounds(const QImage &image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffffu) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class HiDpiView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ScaledByTwo);
        ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        StartEngine();
        form = std::make_unique<TMainForm>();
        form->resize(600, 450);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        view = form->SetupGL();
        ASSERT_TRUE(view->ContextReady());
    }
    void TearDown() override { form.reset(); }

    std::array<GLint, 4> DeviceRect() const {
        const qreal ratio = view->devicePixelRatioF();
        return {0, 0, qRound(view->width() * ratio), qRound(view->height() * ratio)};
    }

    std::unique_ptr<TMainForm> form;
    TSetupGL *view = nullptr;
};

TEST_F(HiDpiView, ViewportCoversTheViewInDevicePixels) {
    EXPECT_DOUBLE_EQ(view->devicePixelRatioF(), 2.0);
    EXPECT_EQ(Viewport(view), DeviceRect());
}

TEST_F(HiDpiView, SurfaceFillsTheView) {
    view->Redraw();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
    ASSERT_EQ(shot.size(), QSize(DeviceRect()[2], DeviceRect()[3]));
    const QRect picture = PictureBounds(shot);
    ASSERT_FALSE(picture.isNull()) << "nothing drawn";
    // The default surface spans the view's width and reaches above its middle and near its
    // bottom; drawn in logical pixels it would stay in the lower-left quarter.
    EXPECT_GT(picture.width(), shot.width() * 9 / 10) << picture.x() << "+" << picture.width();
    EXPECT_LT(picture.top(), shot.height() / 2) << picture.top();
    EXPECT_GT(picture.bottom(), shot.height() * 3 / 4) << picture.bottom();
}

TEST_F(HiDpiView, CopyPictureGivesTheViewInDevicePixels) {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form->Formula(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(DeviceRect()[2], DeviceRect()[3]));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(view->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), copied.size());
    int different = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            different += (copied.pixel(x, y) & 0xffffffu) != (shot.pixel(x, y) & 0xffffffu);
    EXPECT_EQ(different, 0);
}

TEST_F(HiDpiView, AxesNumbersHaveTwiceThePixels) {
    form->Plot().ViewDist = 50; // the whole box in view
    form->SetupCamera();
    QTest::mouseClick(form->Button("AxesButton"), Qt::LeftButton);
    ASSERT_TRUE(form->Plot().ShowAxes);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(view->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const AxesLayout &layout = form->Axes().Layout();
    ASSERT_GT(layout.Labels, 6);
    // The glyphs of the window's font drawn at twice its pixels.
    const int one = MakeGlyphAtlas(form->font(), 1).CellHeight;
    const int two = MakeGlyphAtlas(form->font(), 2).CellHeight;
    EXPECT_NEAR(two, 2 * one, 3);
    for (int i = 0; i < layout.Labels; ++i) {
        const PlacedLabel &l = layout.Placed[i];
        SCOPED_TRACE(std::string(l.Text));
        EXPECT_EQ(l.Box.Y1 - l.Box.Y0, two);
        int bright = 0;
        for (int y = int(l.Box.Y0); y < int(l.Box.Y1); ++y)
            for (int x = int(l.Box.X0); x < int(l.Box.X1); ++x)
                bright += qGray(shot.pixel(x, shot.height() - 1 - y)) > 150;
        EXPECT_GE(bright, 12); // a digit's strokes at two pixels' width
    }
    // The tick marks are as long in device pixels as the scale makes them.
    ASSERT_GT(layout.Marks, 0);
    const double *m = layout.MarkLines[0];
    EXPECT_NEAR(std::hypot(m[2] - m[0], m[3] - m[1]), 2 * TickMarkLength, 1e-9);
}

TEST_F(HiDpiView, ScreenChangeSetsTheViewportAgain) {
    view->Redraw();
    glViewport(0, 0, 1, 1); // what a viewport set for another pixel ratio leaves
    QEvent change(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(view, &change);
    EXPECT_EQ(Viewport(view), DeviceRect());
}

} // namespace
} // namespace morlaine
