#include "platform/gl_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

namespace morlaine::platform {

namespace {

std::optional<GLSetupStep> injectedFailure;

// Collects what Qt's platform plugins report while a step runs: on Linux that is the
// only error text the window system gives for a refused format or context.
class WarningCollector {
public:
    WarningCollector() {
        active = this;
        previous_ = qInstallMessageHandler(&Handler);
    }
    ~WarningCollector() {
        qInstallMessageHandler(previous_);
        active = nullptr;
    }
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    // The sentence for the step, followed by the platform's own words when it gave any.
    QString Text(const QString &sentence) const {
        if (messages_.isEmpty())
            return sentence;
        return sentence + QStringLiteral(": ") + messages_.join(QStringLiteral("; "));
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &msg) {
        if (active && type != QtDebugMsg && type != QtInfoMsg)
            active->messages_.append(msg.trimmed());
        if (active && active->previous_)
            active->previous_(type, context, msg);
    }
    static inline WarningCollector *active = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList messages_;
};

bool Fails(GLSetupStep step) {
    return injectedFailure && *injectedFailure == step;
}

void SetError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

const char *const NoOpenGLText = "The window system offers no OpenGL surface for this view";
const char *const NoSurfaceText =
    "The view's native window could not be made with the requested pixel format";
const char *const NoContextText =
    "The OpenGL implementation could not create a context for the requested pixel format";
const char *const NotCurrentText =
    "The OpenGL context could not be made current on the view's window";

} // namespace

QSurfaceFormat SurfaceFormatFor(const GLFormatRequest &request) {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    // Immediate mode needs the compatibility profile; 1.1 is all the program uses.
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(1, 1);
    if (request.ColourBits == 16) {
        f.setRedBufferSize(5);
        f.setGreenBufferSize(6);
        f.setBlueBufferSize(5);
    } else {
        f.setRedBufferSize(8);
        f.setGreenBufferSize(8);
        f.setBlueBufferSize(8);
    }
    // Only a 32-bit colour depth leaves room for alpha bits.
    f.setAlphaBufferSize(request.ColourBits == 32 ? 8 : 0);
    f.setDepthBufferSize(request.DepthBits);
    f.setStencilBufferSize(request.StencilBits);
    // Accumulation buffers: QSurfaceFormat (and so GLX and EGL through Qt) has no way to
    // ask for them; request.AccumBits is left out.
    f.setSwapBehavior(request.DoubleBuffer ? QSurfaceFormat::DoubleBuffer
                                           : QSurfaceFormat::SingleBuffer);
    f.setStereo(request.Stereo);
    // Each swap shows the frame at once, without waiting for the display's refresh.
    f.setSwapInterval(0);
    return f;
}

QString GLSetupStepCaption(GLSetupStep step) {
    switch (step) {
    case GLSetupStep::ChoosePixelFormat:
        return QStringLiteral("Choix du format de pixels");
    case GLSetupStep::SetPixelFormat:
        return QStringLiteral("Affectation du format de pixels");
    case GLSetupStep::CreateContext:
        return QStringLiteral("Création de la passerelle OpenGL");
    case GLSetupStep::MakeCurrent:
        return QStringLiteral("Activation de la passerelle OpenGL");
    }
    return {};
}

void InjectGLSetupFailure(std::optional<GLSetupStep> step) {
    injectedFailure = step;
}

GLViewContext::GLViewContext() = default;

GLViewContext::~GLViewContext() {
    Release();
}

bool GLViewContext::ChoosePixelFormat(QWidget *widget, const GLFormatRequest &request,
                                      QString *error) {
    WarningCollector warnings;
    widget_ = widget;
    format_ = SurfaceFormatFor(request);
    // A native window of its own: the context draws straight into it. Only the view's: by
    // default the toolkit makes the view's siblings native as well (the toolbar, the panel),
    // and those, made without the view's restraint, make their ancestors native, whose
    // siblings follow (the status bar, the menu bar): each a window of the server's with its
    // own exposes and resizes. The application switch stops the siblings, the widget's own
    // the ancestors; both are read when the attribute is set and when the window is made.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget->setAttribute(Qt::WA_NativeWindow);
    window_ = widget->windowHandle();
    if (Fails(GLSetupStep::ChoosePixelFormat) || !window_) {
        SetError(error, warnings.Text(QString::fromLatin1(NoOpenGLText)));
        return false;
    }
    // Set before the native surface exists, the type and format decide its visual.
    if (!window_->handle()) {
        window_->setSurfaceType(QSurface::OpenGLSurface);
        window_->setFormat(format_);
    }
    return true;
}

bool GLViewContext::SetPixelFormat(QString *error) {
    WarningCollector warnings;
    if (Fails(GLSetupStep::SetPixelFormat) || !window_) {
        SetError(error, warnings.Text(QString::fromLatin1(NoSurfaceText)));
        return false;
    }
    if (window_->handle() &&
        (window_->surfaceType() != QSurface::OpenGLSurface || window_->format() != format_)) {
        // The native window was made before the format was known (the view was created
        // inside a window already on screen): make it again with the format.
        // The widget is hidden around the change (destroying its native window would
        // leave it marked neither shown nor hidden) and shown again afterwards.
        const bool shown = !widget_->isHidden();
        if (shown)
            widget_->hide();
        window_->destroy();
        window_->setSurfaceType(QSurface::OpenGLSurface);
        window_->setFormat(format_);
        window_->create();
        if (shown)
            widget_->show();
    } else if (!window_->handle()) {
        // Creates the view's native window with the format (and its form's, which every
        // native child needs under it).
        widget_->winId();
    }
    if (!window_->handle() || !window_->supportsOpenGL()) {
        SetError(error, warnings.Text(QString::fromLatin1(NoSurfaceText)));
        return false;
    }
    return true;
}

bool GLViewContext::CreateContext(QString *error) {
    WarningCollector warnings;
    if (context_) {
        context_->doneCurrent();
        context_.reset();
    }
    if (Fails(GLSetupStep::CreateContext)) {
        SetError(error, warnings.Text(QString::fromLatin1(NoContextText)));
        return false;
    }
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format_);
    if (!context->create()) {
        SetError(error, warnings.Text(QString::fromLatin1(NoContextText)));
        return false;
    }
    context_ = std::move(context);
    return true;
}

bool GLViewContext::MakeCurrent(QString *error) {
    if (!context_ || !window_)
        return false;
    WarningCollector warnings;
    if (Fails(GLSetupStep::MakeCurrent) || !context_->makeCurrent(window_)) {
        SetError(error, warnings.Text(QString::fromLatin1(NotCurrentText)));
        return false;
    }
    return true;
}

void GLViewContext::DoneCurrent() {
    if (context_)
        context_->doneCurrent();
}

void GLViewContext::Release() {
    if (!context_)
        return;
    context_->doneCurrent();
    context_.reset();
}

bool GLViewContext::HasContext() const {
    return context_ != nullptr;
}

void GLViewContext::Flush() {
    if (context_ && QOpenGLContext::currentContext() == context_.get())
        glFlush();
}

bool GLViewContext::SwapBuffers() {
    // A window not on screen has nothing to show; Qt only warns about such a swap.
    if (!context_ || !window_ || !window_->isExposed())
        return false;
    context_->swapBuffers(window_);
    return true;
}

QSurfaceFormat GLViewContext::ActualFormat() const {
    return context_ ? context_->format() : QSurfaceFormat();
}

QOpenGLContext *GLViewContext::Context() const {
    return context_.get();
}

} // namespace morlaine::platform
