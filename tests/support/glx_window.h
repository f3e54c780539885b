// A window on the X display with an OpenGL context current on the calling thread (GLX,
// double-buffered RGBA of 8 bits a channel, a 24-bit depth buffer): what the pixel tests
// and the frame benchmark draw into. Needs an X display with GLX (run under xvfb-run).
// The display stays open to the end of the process: closing it unloads Mesa's driver,
// whose start-up heap would then be reported as leaked (tests/CMakeLists.txt).
// Xlib's types stay in the source file, so that this header brings none of Xlib's macros
// (None, Bool...), which would rename other libraries' types.
#pragma once

#include <memory>

namespace morlaine::test {

class GlxWindow {
public:
    GlxWindow();
    ~GlxWindow();
    GlxWindow(const GlxWindow &) = delete;
    GlxWindow &operator=(const GlxWindow &) = delete;
    // Opens the display, maps a width x height window at the screen's corner and makes a
    // direct-rendering context current on it; false when any step fails.
    bool Open(int width, int height);
    // glXSwapBuffers on the window.
    void SwapBuffers();

private:
    struct Handles;
    std::unique_ptr<Handles> x_;
};

} // namespace morlaine::test
