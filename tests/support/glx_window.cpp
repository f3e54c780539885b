/*
 * Builds the window and its OpenGL context from one visual, so that the two match when the context
 * is made current. Open fills the handles in order, and SwapBuffers relies on an Open that
 * succeeded.
 */
#include "support/glx_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace morlaine::test {

struct GlxWindow::Handles {
    Display *display = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
};

GlxWindow::GlxWindow() : x_(std::make_unique<Handles>()) {}
// Defined here, where Handles is complete, as unique_ptr needs to delete it; this frees the struct
// alone.
GlxWindow::~GlxWindow() = default;

bool GlxWindow::Open(int width, int height) {
    x_->display = XOpenDisplay(nullptr);
    if (x_->display == nullptr)
        return false;
    // GLX_RGBA and GLX_DOUBLEBUFFER stand alone, each size takes the number after it as a minimum,
    // and None ends the list.
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   24,           None};
    XVisualInfo *visual = glXChooseVisual(x_->display, DefaultScreen(x_->display), attributes);
    if (visual == nullptr)
        return false;
    const Window root = RootWindow(x_->display, visual->screen);
    XSetWindowAttributes wa{};
    // A visual other than the root's needs a colormap of its own, or XCreateWindow fails with
    // BadMatch.
    wa.colormap = XCreateColormap(x_->display, root, visual->visual, AllocNone);
    x_->window = XCreateWindow(x_->display, root, 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, visual->depth, InputOutput,
                               visual->visual, CWColormap, &wa);
    XMapWindow(x_->display, x_->window);
    XSync(x_->display, False);
    x_->context = glXCreateContext(x_->display, visual, nullptr, True);
    XFree(visual);
    return x_->context != nullptr && glXMakeCurrent(x_->display, x_->window, x_->context);
}

void GlxWindow::SwapBuffers() {
    glXSwapBuffers(x_->display, x_->window);
}

} // namespace morlaine::test
