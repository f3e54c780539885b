// The platform side of the OpenGL view: requested formats, set-up steps and their error box.
#include "platform/gl_context.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace morlaine::platform {
namespace {

// The same trimming is applied by ShowErrorBox, as the two tests after this one check through the
// texts they receive.
TEST(ErrorText, TrimmedOfTrailingControlsBlanksAndFullStopsToAtMost256) {
    struct Case {
        QString in, out;
    };
    // Only the end is trimmed, so the stop and blank inside Mid. dle stay, and a text of nothing
    // but stops becomes empty. The last row fixes the order: its 258 characters are first cut to
    // 256, which leaves one blank at the end, and trimming that gives 255.
    const Case cases[] = {
        {"Access denied.\r\n", "Access denied"},
        {"No format . . . ", "No format"},
        {"Clean", "Clean"},
        {"Mid. dle\t\x01", "Mid. dle"},
        {"...", ""},
        {"", ""},
        {QString(300, QLatin1Char('a')), QString(256, QLatin1Char('a'))},
        {QString(255, QLatin1Char('a')) + "  x", QString(255, QLatin1Char('a'))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrimErrorText(c.in), c.out) << c.in.toStdString();
}

TEST(ErrorBox, ShowsOneModalBoxWithCaptionAndTextAndAnOkButtonAndWaits) {
    QString title, text;
    int buttons = 0;
    bool ownerless = false;
    // ShowErrorBox does not return until the box is closed, so the checks are queued beforehand
    // and run in the box's own event loop. The locals captured by reference are still alive then,
    // because this function is waiting.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        ownerless = box->parentWidget() == nullptr;
        // Closes the box; without this click the call below would wait for a user.
        box->button(QMessageBox::Ok)->click();
    });
    ShowErrorBox(QStringLiteral("Activation de la passerelle OpenGL"),
                 QStringLiteral("Context refused.\n"));
    EXPECT_EQ(title, QStringLiteral("Activation de la passerelle OpenGL"));
    EXPECT_EQ(text, QStringLiteral("Context refused"));
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(ownerless);
}

TEST(ErrorBox, AHookReplacesTheBox) {
    QString caption, text;
    // The hook gets the caption as given and the text already trimmed: none... arrives as none.
    SetErrorBoxHook([&](const QString &c, const QString &t) { caption = c, text = t; });
    ShowErrorBox(QStringLiteral("Choix du format de pixels"), QStringLiteral("none..."));
    // Removes the hook before the locals it refers to go out of scope, so that a later error box
    // cannot write through it.
    SetErrorBoxHook({});
    EXPECT_EQ(caption, QStringLiteral("Choix du format de pixels"));
    EXPECT_EQ(text, QStringLiteral("none"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SetupSteps, FrenchCaptions) {
    EXPECT_EQ(GLSetupStepCaption(GLSetupStep::ChoosePixelFormat),
              QString::fromUtf8("Choix du format de pixels"));
    EXPECT_EQ(GLSetupStepCaption(GLSetupStep::SetPixelFormat),
              QString::fromUtf8("Affectation du format de pixels"));
    // Decoded as UTF-8 because of the accented letter, which a Latin-1 reading of the same bytes
    // would turn into two characters.
    EXPECT_EQ(GLSetupStepCaption(GLSetupStep::CreateContext),
              QString::fromUtf8("Création de la passerelle OpenGL"));
    EXPECT_EQ(GLSetupStepCaption(GLSetupStep::MakeCurrent),
              QString::fromUtf8("Activation de la passerelle OpenGL"));
}

TEST(SurfaceFormat, FromTheRequest) {
    struct Case {
        GLFormatRequest request;
        int red, green, blue, alpha, depth, stencil;
        bool doubleBuffer;
    };
    // The request's numbers start with the colour depth, the depth buffer and the stencil; the
    // fourth changes none of the checked values, as the 16 in the second row shows. Colour depth
    // 16 splits into 5, 6 and 5 bits, 24 into three times 8, and 32 adds 8 bits of alpha. The
    // first flag asks for double buffering.
    const Case cases[] = {
        {{24, 24, 0, 0, true, false}, 8, 8, 8, 0, 24, 0, true},
        {{16, 16, 0, 16, false, false}, 5, 6, 5, 0, 16, 0, false},
        {{32, 32, 16, 0, true, false}, 8, 8, 8, 8, 32, 16, true},
    };
    for (const Case &c : cases) {
        const QSurfaceFormat f = SurfaceFormatFor(c.request);
        EXPECT_EQ(f.redBufferSize(), c.red);
        EXPECT_EQ(f.greenBufferSize(), c.green);
        EXPECT_EQ(f.blueBufferSize(), c.blue);
        EXPECT_EQ(f.alphaBufferSize(), c.alpha);
        EXPECT_EQ(f.depthBufferSize(), c.depth);
        EXPECT_EQ(f.stencilBufferSize(), c.stencil);
        EXPECT_EQ(f.swapBehavior() == QSurfaceFormat::DoubleBuffer, c.doubleBuffer);
        // Requested whatever the sizes; this profile keeps the older fixed-function calls
        // available.
        EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile);
        EXPECT_EQ(f.renderableType(), QSurfaceFormat::OpenGL);
    }
}

// Each step in turn, on a real native window; an injected failure stops at that step
// with an error text and leaves no context.
TEST(SetupSteps, RunInOrderAndAnInjectedFailureStopsAtItsStep) {
    // -1 is the run without a failure. 0 to 3 are cast to GLSetupStep, so the enumerators must
    // stand in the order in which the steps run.
    for (int failing = -1; failing < 4; ++failing) {
        InjectGLSetupFailure(failing < 0 ? std::nullopt
                                         : std::optional(static_cast<GLSetupStep>(failing)));
        QWidget form;
        form.resize(200, 150);
        auto *view = new QWidget(&form);
        view->setGeometry(0, 0, 200, 150);
        // Declared after the form so that it is destroyed first, while the view it was set up on
        // still exists.
        GLViewContext gl;
        QString error;
        int reached = 0;
        // The chain stops at the first step that returns false. Since ++reached is never zero
        // here, it only counts: a failure injected at step 2 leaves reached at 2, and a full run
        // gives 4.
        if (gl.ChoosePixelFormat(view, {}, &error) && ++reached && gl.SetPixelFormat(&error) &&
            ++reached && gl.CreateContext(&error) && ++reached && gl.MakeCurrent(&error))
            ++reached;
        // The injected failure lives outside gl, so it is cleared here and cannot reach later
        // tests.
        InjectGLSetupFailure(std::nullopt);
        if (failing < 0) {
            EXPECT_EQ(reached, 4) << error.toStdString();
            EXPECT_TRUE(gl.HasContext());
            // The driver may grant more depth bits than requested, so only a lower limit is
            // checked.
            EXPECT_GE(gl.ActualFormat().depthBufferSize(), 24);
            gl.Release();
            EXPECT_FALSE(gl.HasContext());
        } else {
            EXPECT_EQ(reached, failing);
            EXPECT_FALSE(error.isEmpty());
            // Only a failure at index 3, MakeCurrent, comes after CreateContext has succeeded, so
            // only then does gl still hold a context.
            EXPECT_EQ(gl.HasContext(), failing == 3) << "a context made but never current";
        }
    }
}

} // namespace
} // namespace morlaine::platform
