// The main window when the window system refuses OpenGL at one of the set-up steps: one
// error box, a black view, and a window whose toolbar, fields and view still take input
// without crashing.
#include "platform/gl_context.h"
#include "platform/message_box.h"
#include "support/gl_setup_step_name.h"
#include "support/main_form_fixture.h"
#include "ui/about_dialog.h"

#include <QCursor>
#include <QWindow>

#include <vector>

namespace morlaine::test {
namespace {

using platform::GLSetupStep;

// Runs the whole window test once per set-up step, with that step made to fail. The failure and
// the error box hook are set outside the form, so they have to be in place before the window is
// built and cleared again afterwards.
class GLFailureWindow : public MainFormTest, public ::testing::WithParamInterface<GLSetupStep> {
protected:
    // The test body expects the box to have been recorded already, so the hook and the failure
    // come before the base SetUp.
    void SetUp() override {
        platform::SetErrorBoxHook(
            [this](const QString &caption, const QString &) { captions.push_back(caption); });
        platform::InjectGLSetupFailure(GetParam());
        MainFormTest::SetUp();
    }
    // The reverse order matters: the window goes first, then the failure is lifted so later tests
    // get a working context, and the hook is dropped because it captures this fixture.
    void TearDown() override {
        MainFormTest::TearDown();
        platform::InjectGLSetupFailure(std::nullopt);
        platform::SetErrorBoxHook({});
    }

    std::vector<QString> captions;
};

TEST_P(GLFailureWindow, OneBoxThenToolbarFieldAndViewDragsRunWithoutAContext) {
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], platform::GLSetupStepCaption(GetParam()));
    TSetupGL *view = form->SetupGL();
    EXPECT_FALSE(view->ContextReady());
    EXPECT_EQ(view->SwapCount(), 0);

    // The window's state is the start's, whatever became of the context.
    EXPECT_EQ(Str(Formula()->toPlainText()), "cos(u*theta+v*sqrt(r)+w)");
    EXPECT_EQ(Str(Field("UEdit")->text()), "     5.000");
    EXPECT_EQ(Str(Field("XminEdit")->text()), "   -10.000");
    EXPECT_EQ(Str(Field("XnbrSegs")->text()), "       100");
    EXPECT_EQ(Str(form->Status()), "OK.");

    // Buttons listed twice in a row are clicked again in the state the first click left.
    // SpeedButton1 comes last because it opens the about dialog, which is checked and closed next.
    for (const char *name : {"TexButton", "LightButton", "WireButton", "FaceWireButton",
                             "FaceButton", "SpeedButton2", "SpeedButton2", "ResizeButton",
                             "AxesButton", "AxesButton", "DynaChg", "DynaChg", "SpeedButton1"}) {
        SCOPED_TRACE(name);
        TSpeedButton *button = form->Button(name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_NE(form->AboutDialog(), nullptr);
    EXPECT_TRUE(form->AboutDialog()->isVisible());
    form->AboutDialog()->close();
    // The window must be active again before the drags, and activation is asynchronous, hence the
    // wait.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    TLabeledEdit *u = form->Field("UEdit");
    ASSERT_NE(u, nullptr);
    const QString before = u->text();
    Drag(u, Qt::LeftButton, 0, -100);
    EXPECT_NE(u->text(), before) << "the field still scrubs";
    Drag(view, Qt::LeftButton, 120, 80);
    Drag(view, Qt::RightButton, 0, 40);
    Drag(view, Qt::MiddleButton, 10, 10);
    // Each drag must have ended with its button release, even with no context to draw into.
    EXPECT_FALSE(form->Tracker().Active);

    // The view stays black and nothing was presented; no second box came.
    EXPECT_EQ(captions.size(), 1u);
    EXPECT_EQ(view->SwapCount(), 0);
    // The pixels come from the screen, as there is no context to read them from.
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(Steps, GLFailureWindow,
                         testing::Values(GLSetupStep::ChoosePixelFormat,
                                         GLSetupStep::SetPixelFormat, GLSetupStep::CreateContext,
                                         GLSetupStep::MakeCurrent),
                         [](const auto &c) { return GLSetupStepName(c.param); });

} // namespace
} // namespace morlaine::test
