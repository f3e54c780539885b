#include "platform/window_manager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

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

namespace {

// Watches the X server's notices for the destruction of one window. Owned by the widget,
// so it ends with it.
class DestroyWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    DestroyWatch(QWidget *widget, std::function<void()> gone)
        : QObject(widget), widget_(widget), gone_(std::move(gone)) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr || widget_ == nullptr)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        // Only a window still shown: the program's own close destroys a hidden one.
        const QWidget *top = widget_->window();
        if (top->internalWinId() != 0 && destroyed->window == top->internalWinId() &&
            top->isVisible() && gone_) {
            // Not from inside the toolkit's handling of the notice.
            QMetaObject::invokeMethod(
                this, [this] { gone_(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> gone_;
};

} // namespace

void WatchDestroyFromOutside(QWidget *widget, std::function<void()> gone) {
    if (widget == nullptr || QCoreApplication::instance() == nullptr)
        return;
    auto *watch = new DestroyWatch(widget, std::move(gone));
    QCoreApplication::instance()->installNativeEventFilter(watch);
}

bool XDisplayAnswers() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace morlaine::platform
