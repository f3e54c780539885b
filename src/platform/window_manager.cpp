#include "platform/window_manager.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace morlaine::platform {

namespace {

// The window named by a window property of another, or 0 when it has none.
Window WindowProperty(Display *display, Window of, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        found = *reinterpret_cast<Window *>(data);
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

} // namespace

bool WindowManagerRunning() {
    const auto *x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->display() == nullptr)
        return true;
    Display *display = x11->display();
    // The manager names a window of its own on the root window, and that window names
    // itself: a name left behind by a manager that has gone names no such window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const Window named = WindowProperty(display, DefaultRootWindow(display), check);
    return named != 0 && WindowProperty(display, named, check) == named;
}

} // namespace morlaine::platform

namespace morlaine::platform {

bool XDisplayAnswers() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace morlaine::platform
