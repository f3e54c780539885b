// Real X input for GUI tests: pointer motion and buttons sent through the XTest extension
// on a connection of its own, so that they reach the program exactly as a user's hand's
// would (through the X server, the toolkit's event reader, its compression of motion and
// its double-click detection), unlike events posted inside the toolkit.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <initializer_list>
#include <vector>

// Xlib's names that clash with the program's (the main window's Status()).
#undef Status

namespace morlaine::testing_support {

class RealInput {
public:
    RealInput() : display_(XOpenDisplay(nullptr)) {}
    ~RealInput() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    RealInput(const RealInput &) = delete;
    RealInput &operator=(const RealInput &) = delete;

    bool Ready() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ != nullptr &&
               XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
    }

    // The pointer to (x, y) in screen pixels, one motion event.
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }
    // The pointer by (dx, dy) from where it is, one motion event.
    void MoveBy(int dx, int dy) {
        XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
        XFlush(display_);
    }
    // X button numbers: 1 left, 2 middle, 3 right.
    void Press(unsigned button = 1) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XFlush(display_);
    }
    void Release(unsigned button = 1) {
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XFlush(display_);
    }
    // A key pressed and released with the given modifier keys held (X key symbols, such as
    // XK_v with XK_Control_L).
    void Key(unsigned long keysym, std::initializer_list<unsigned long> modifiers = {}) {
        for (const unsigned long m : modifiers)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, CurrentTime);
        const unsigned int code = XKeysymToKeycode(display_, keysym);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        for (const unsigned long m : modifiers)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, CurrentTime);
        XFlush(display_);
    }
    // Unmaps and maps a window again, as a window manager hiding it would.
    void Unmap(unsigned long window) {
        XUnmapWindow(display_, window);
        XFlush(display_);
    }
    void Map(unsigned long window) {
        XMapWindow(display_, window);
        XFlush(display_);
    }
    // Asks for the window to be minimised, then unmaps it as a window manager does.
    void Iconify(unsigned long window) {
        XIconifyWindow(display_, window, DefaultScreen(display_));
        Unmap(window);
    }
    // The windows the server holds directly under a window, bottom to top.
    std::vector<unsigned long> Children(unsigned long window) {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        std::vector<unsigned long> result;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0 &&
            children != nullptr) {
            result.assign(children, children + count);
            XFree(children);
        }
        return result;
    }
    // Waits until the server has handled everything sent.
    void Sync() { XSync(display_, False); }
    // Waits until the server has handled everything sent, then lets the program work for
    // ms milliseconds.
    void Settle(int ms) {
        XSync(display_, False);
        QTest::qWait(ms);
    }

private:
    Display *display_;
};

} // namespace morlaine::testing_support
