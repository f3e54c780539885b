// Real X input for GUI tests: pointer motion, buttons and keys sent through the XTest
// extension on a connection of its own, so that they reach the program exactly as a user's
// hand's would (through the X server, the toolkit's event reader, its compression of motion
// and its double-click detection), unlike events posted inside the toolkit. Plain Xlib: the
// window tests inside the program's process (Qt's test library linked: Settle) and the soak
// outside it share it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#ifdef QT_TESTLIB_LIB
#include <QTest>
#endif

#include <vector>

// Xlib's names that clash with the program's (the main window's Status()).
#undef Status

namespace morlaine::test {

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
    void ReleaseAllButtons() {
        for (unsigned button = 1; button <= 3; ++button)
            XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XFlush(display_);
    }
    // One press and release of the key of a keysym (a Latin-1 character is its own
    // keysym), with Shift held when the keymap needs it for the keysym or when asked.
    // False when no key of the keymap gives the keysym.
    bool Key(KeySym sym, bool shift = false) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (code == 0)
            return false;
        const bool shifted = shift || XkbKeysymAtIndex(code, 0) != sym;
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
        XFlush(display_);
        return true;
    }
    // A key pressed while a modifier key (Control_L, Shift_L, Alt_L) is held, or two.
    void Chord(KeySym modifier, KeySym sym) { Chord(modifier, NoSymbol, sym); }
    void Chord(KeySym modifier, KeySym second, KeySym sym) {
        const KeyCode m = XKeysymToKeycode(display_, modifier);
        const KeyCode m2 = second == NoSymbol ? 0 : XKeysymToKeycode(display_, second);
        const KeyCode k = XKeysymToKeycode(display_, sym);
        XTestFakeKeyEvent(display_, m, True, CurrentTime);
        if (m2 != 0)
            XTestFakeKeyEvent(display_, m2, True, CurrentTime);
        XTestFakeKeyEvent(display_, k, True, CurrentTime);
        XTestFakeKeyEvent(display_, k, False, CurrentTime);
        if (m2 != 0)
            XTestFakeKeyEvent(display_, m2, False, CurrentTime);
        XTestFakeKeyEvent(display_, m, False, CurrentTime);
        XFlush(display_);
    }
    // Waits until the server has handled everything sent.
    void Sync() { XSync(display_, False); }
#ifdef QT_TESTLIB_LIB
    // Waits until the server has handled everything sent, then lets the program work for
    // ms milliseconds.
    void Settle(int ms) {
        XSync(display_, False);
        QTest::qWait(ms);
    }
#endif
    // The connection, for requests of a test's own (nullptr when the display is missing).
    Display *Connection() const {
        return display_;
    }

private:
    KeySym XkbKeysymAtIndex(KeyCode code, int index) {
        int perCode = 0;
        KeySym *syms = XGetKeyboardMapping(display_, code, 1, &perCode);
        const KeySym sym = syms != nullptr && index < perCode ? syms[index] : NoSymbol;
        if (syms != nullptr)
            XFree(syms);
        return sym;
    }

    Display *display_;
};

} // namespace morlaine::test
