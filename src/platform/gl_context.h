// OpenGL context of a view, made in the four set-up steps the view reports by name:
// choosing the pixel format, setting it on the view's window, creating the context and
// making it current. One QOpenGLContext on the native window of a widget, made current
// and swapped synchronously, so a frame is drawn and shown inside the caller's call.
#pragma once

#include <QString>
#include <QSurfaceFormat>

#include <cstdint>
#include <memory>
#include <optional>

class QOpenGLContext;
class QWidget;
class QWindow;

namespace morlaine::platform {

// What a view asks of the pixel format.
struct GLFormatRequest {
    int ColourBits = 24; // 16, 24 or 32; split into red, green and blue
    int DepthBits = 24;  // depth buffer
    int StencilBits = 0; // 0 for none
    int AccumBits = 0;   // not requestable on Linux (GLX through Qt); kept for the record
    bool DoubleBuffer = true;
    bool Stereo = false;
};

// The surface format for a request: RGBA, OpenGL compatibility profile (immediate mode),
// colour bits split over red, green and blue (16 as 5-6-5; 24 and 32 as 8-8-8, with 8
// alpha bits for 32), the depth and stencil bits, double or single buffering, stereo.
// Accumulation buffers cannot be requested and are left out.
QSurfaceFormat SurfaceFormatFor(const GLFormatRequest &request);

// The set-up steps, in order.
enum class GLSetupStep : uint8_t { ChoosePixelFormat, SetPixelFormat, CreateContext, MakeCurrent };

// The step's caption, shown as the title of the error box: "Choix du format de pixels",
// "Affectation du format de pixels", "Création de la passerelle OpenGL",
// "Activation de la passerelle OpenGL".
QString GLSetupStepCaption(GLSetupStep step);

// Test hook: the given step fails as if the window system had refused it, for every
// context until the hook is cleared with std::nullopt.
void InjectGLSetupFailure(std::optional<GLSetupStep> step);

// The context of one view. Every operation returns false with an error text when it
// fails; nothing throws. Single-threaded (user-interface thread).
class GLViewContext {
public:
    GLViewContext();
    ~GLViewContext();
    GLViewContext(const GLViewContext &) = delete;
    GLViewContext &operator=(const GLViewContext &) = delete;

    // Step 1: the widget becomes a native window (created if needed) whose surface can
    // take OpenGL with the requested format.
    bool ChoosePixelFormat(QWidget *widget, const GLFormatRequest &request, QString *error);
    // Step 2: the widget's native surface is (re)made with the chosen format.
    bool SetPixelFormat(QString *error);
    // Step 3: the context, deleting one kept from an earlier set-up.
    bool CreateContext(QString *error);
    // Step 4 and every later activation: the context current on the widget's surface.
    bool MakeCurrent(QString *error = nullptr);
    void DoneCurrent();
    // Not current any more, context deleted. Safe to call repeatedly.
    void Release();

    bool HasContext() const;
    void Flush();
    // Shows the back buffer; false when nothing was shown (no context, or the window is
    // not exposed on screen).
    bool SwapBuffers();
    QSurfaceFormat ActualFormat() const;
    QOpenGLContext *Context() const;

private:
    QWidget *widget_ = nullptr;
    QWindow *window_ = nullptr;
    QSurfaceFormat format_;
    std::unique_ptr<QOpenGLContext> context_;
};

} // namespace morlaine::platform
