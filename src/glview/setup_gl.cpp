#include "glview/setup_gl.h"

#include "platform/gl_context.h"
#include "platform/message_box.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace morlaine {

using platform::GLSetupStep;

TSetupGL::TSetupGL(QWidget *owner, bool designMode)
    : TMouseReporting(owner), designMode_(designMode),
      gl_(std::make_unique<platform::GLViewContext>()) {
    // The window system erases the view to black before each paint.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    if (designMode_) {
        resize(100, 100);
        colourBits_ = depthBits_ = stencilBits_ = accumBits_ = 16;
        UtiliserDoubleTampon = true;
        UtiliserStencilTampon = false;
        UtiliserAccumulationTampon = false;
        FormatPixels = {pxDoubleBuffer, pxDrawToWindow, pxSupportOpenGL};
        return;
    }
    contextReady_ = false;
    // Moves are reported with no button held too.
    setMouseTracking(true);
}

TSetupGL::~TSetupGL() {
    // The context goes before the native window it draws into.
    gl_.reset();
}

void TSetupGL::Loaded() {
    if (designMode_)
        return;
    // A failed setup may have stopped halfway, so whatever exists is released. This also calls
    // PrevOwnerDestroy, with the view itself as sender.
    if (!CreateContext())
        ReleaseContext(this);
}

void TSetupGL::BuildPixelFlags() {
    // Derived once per call: a later change to FormatPixels does not show here until the next
    // call. Request reads the set itself, not this word.
    PixelFlags = PixelFlagsOf(FormatPixels);
}

platform::GLFormatRequest TSetupGL::Request() const {
    platform::GLFormatRequest request;
    request.ColourBits = colourBits_;
    request.DepthBits = depthBits_;
    // A stored depth counts only while its switch is on: 16 stencil bits with
    // UtiliserStencilTampon false are requested as 0, and the stored 16 stays.
    request.StencilBits = UtiliserStencilTampon ? stencilBits_ : 0;
    request.AccumBits = UtiliserAccumulationTampon ? accumBits_ : 0;
    // Present tests the same member before swapping, so FormatPixels must keep it unchanged while
    // the context lives.
    request.DoubleBuffer = FormatPixels.Contains(pxDoubleBuffer);
    request.Stereo = FormatPixels.Contains(pxStereo);
    return request;
}

QSurfaceFormat TSetupGL::RequestedFormat() const {
    return platform::SurfaceFormatFor(Request());
}

QSurfaceFormat TSetupGL::ActualFormat() const {
    return gl_->ActualFormat();
}

bool TSetupGL::CreateContext() {
    if (designMode_)
        return false;
    BuildPixelFlags();
    const platform::GLFormatRequest request = Request();

    QString error;
    // Holds error by reference, so the box shows the text left by the step that has just failed.
    const auto fail = [&error](GLSetupStep step) {
        platform::ShowErrorBox(platform::GLSetupStepCaption(step), error);
        return false;
    };
    // Each step builds on the one before, so the first failure ends the sequence. Nothing is
    // undone here; the caller releases, as Loaded does.
    if (!gl_->ChoosePixelFormat(this, request, &error))
        return fail(GLSetupStep::ChoosePixelFormat);
    if (!gl_->SetPixelFormat(&error))
        return fail(GLSetupStep::SetPixelFormat);
    if (!gl_->CreateContext(&error))
        return fail(GLSetupStep::CreateContext);
    if (!gl_->MakeCurrent(&error))
        return fail(GLSetupStep::MakeCurrent);

    // Set before the handlers run: MakeCurrent, Resize and Redraw all test it, and the first frame
    // would otherwise skip OnDraw.
    contextReady_ = true;
    // From now on OpenGL paints the whole view; Qt's painter stays out of it.
    setAutoFillBackground(false);
    // This attribute also makes paintEngine return null. It is set only after success, so a view
    // whose setup failed keeps its black background.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);

    if (OnInit)
        OnInit(this);
    if (OnResize)
        OnResize(this);
    Redraw();
    return true;
}

void TSetupGL::ReleaseContext(QObject *sender) {
    gl_->Release();
    contextReady_ = false;
    // Undoes what CreateContext set, so Qt erases the view to black again and paintEngine hands
    // out an engine.
    if (!designMode_) {
        setAttribute(Qt::WA_PaintOnScreen, false);
        setAttribute(Qt::WA_NoSystemBackground, false);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAutoFillBackground(true);
    }
    // Runs on every call, even if no context was ever made, so a second release calls the handler
    // again.
    if (PrevOwnerDestroy)
        PrevOwnerDestroy(sender);
}

void TSetupGL::Redraw() {
    gl_->MakeCurrent();
    if (OnDraw && contextReady_)
        OnDraw(this);
    Present();
}

QImage TSetupGL::RedrawAndGrab() {
    // Stricter than Redraw: the pixels can be read only from a current context, so a failure here
    // ends the call before OnDraw.
    if (!contextReady_ || !gl_->MakeCurrent())
        return {};
    if (OnDraw)
        OnDraw(this);
    // The frame drawn into the back buffer (the only buffer when single-buffered), read
    // before the swap shows it. The window's framebuffer is its size in device pixels.
    const qreal ratio = devicePixelRatioF();
    // Rounded to whole pixels and kept at 1 or more, so a view of no width still gives a valid
    // image. A width of 101 at ratio 1.5 is 151.5, giving 152.
    const int w = qMax(1, qRound(width() * ratio));
    const int h = qMax(1, qRound(height() * ratio));
    QImage frame(w, h, QImage::Format_RGBX8888);
    QOpenGLFunctions *f = gl_->Context()->functions();
    // OnDraw may have left another alignment. Rows of 4-byte pixels then match the image's own:
    // with 8, a width of 101 would take 408 bytes a row instead of 404 and overrun the image.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
    Present();
    // OpenGL's rows run from the bottom up.
    return frame.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}

bool TSetupGL::MakeCurrent() {
    return contextReady_ && gl_->MakeCurrent();
}

void TSetupGL::Present() {
    gl_->Flush();
    // The count rises only when the swap reports success; a single-buffered view ends with the
    // flush.
    if (FormatPixels.Contains(pxDoubleBuffer) && gl_->SwapBuffers())
        ++swapCount_;
}

void TSetupGL::Resize() {
    gl_->MakeCurrent();
    if (OnResize && contextReady_)
        OnResize(this);
}

void TSetupGL::resizeEvent(QResizeEvent *event) {
    if (designMode_) {
        QWidget::resizeEvent(event);
        return;
    }
    Resize();
}

bool TSetupGL::event(QEvent *event) {
    // The base class goes first and its answer is returned unchanged; the code below only adds to
    // it.
    const bool handled = QWidget::event(event);
    // Moving to a screen of another scale changes the size in device pixels, which the
    // viewport is in, without a resize; a repaint follows.
    const bool screenChanged = event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                               || event->type() == QEvent::DevicePixelRatioChange
#endif
        ;
    if (screenChanged && !designMode_) {
        Resize();
        update();
    }
    return handled;
}

void TSetupGL::paintEvent(QPaintEvent *event) {
    if (designMode_) {
        PaintPlaceholder();
        return;
    }
    (void)event;
    Redraw();
}

QPaintEngine *TSetupGL::paintEngine() const {
    // While OpenGL owns the window there is no painter engine to give.
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void TSetupGL::PaintPlaceholder() {
    const int w = width(), h = height();
    QPainter p(this);
    p.setPen(QPen(Qt::black, placeholderPenWidth_));
    p.setBrush(Qt::white);
    // A one-pixel outline covers one pixel more than the size given, hence the minus 1: a width of
    // 100 fills columns 0 to 99.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(QPen(palette().color(QPalette::Button), 3));
    p.drawLine(0, 0, w, h);
    p.drawLine(w, 0, 0, h);
    p.drawLine(w / 2, 0, w / 2, h);
    QFont font = p.font();
    font.setPointSize(30);
    p.setFont(font);
    p.setPen(QPen(Qt::blue));
    p.setBrush(Qt::NoBrush);
    // Large enough that the rectangles serve only as starting points and do not wrap the text. In
    // a 100 x 100 view the two words start at (0, 10) and (25, 50).
    const int far = 1 << 12;
    p.drawText(QRect(w / 2 - 50, h / 2 - 40, far, far), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Setup"));
    p.drawText(QRect(w / 2 - 25, h / 2, far, far), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("GL"));
    // Colours, styles and the font size go back to their start; the pen width does not.
    placeholderPenWidth_ = 3;
}

} // namespace morlaine
