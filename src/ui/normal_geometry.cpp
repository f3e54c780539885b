#include "ui/normal_geometry.h"

#include "platform/window_manager.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace morlaine {

namespace {

bool IsNormalState(Qt::WindowStates states) {
    return !(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

} // namespace

TNormalGeometry::TNormalGeometry(QWidget &window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

void TNormalGeometry::ShowMaximized(const QRect &normal) {
    window_.setGeometry(normal);
    normal_ = window_.geometry();
    // A native window that exists already takes its normal geometry now, in the normal
    // state. Left to the show, the geometry would reach it after the maximised state, and on
    // X a geometry given to a window asks the window manager to take it out of the maximised
    // state: a manager that takes that request after it has read the window's initial state
    // (weston's for XWayland, on a busy machine) shows the window un-maximised.
    if (QWindow *native = window_.windowHandle(); native != nullptr && native->handle() != nullptr)
        native->setGeometry(normal_);
    window_.showMaximized();
    // A window manager maximises the window itself, from the normal size, which it then
    // keeps as the size to restore: the window must not fill the screen on its own there,
    // or un-maximising could return to the whole screen. A bare X server leaves the window
    // at its normal size, so it fills the screen itself; the normal geometry stays the
    // stored one (the toolkit takes the window out of its maximised state while it is
    // resized here, and that move is not the user's).
    if (const QScreen *screen = window_.screen();
        screen != nullptr && !platform::WindowManagerRunning()) {
        fillingScreen_ = true;
        pendingFill_ = screen->availableGeometry();
        window_.setGeometry(pendingFill_);
        fillingScreen_ = false;
    }
}

bool TNormalGeometry::eventFilter(QObject *watched, QEvent *event) {
    if (watched != &window_ || !normal_.isValid() || fillingScreen_)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        // Leaving the maximised state goes back to the normal geometry, also where no
        // window manager keeps one.
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (window_.windowState() & Qt::WindowMaximized)
            pendingFill_ = QRect(); // what the fill reports now comes in the maximised state
        if ((change->oldState() & Qt::WindowMaximized) && IsNormalState(window_.windowState()))
            window_.setGeometry(normal_);
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        // Only the user's moves and resizes of the normal window count: not the report of
        // the window's own fill, which may come while the window is in the normal state,
        // its move first (the stored size at the screen's corner).
        if (pendingFill_.isValid()) {
            if (window_.geometry() == pendingFill_)
                pendingFill_ = QRect();
            break;
        }
        if (window_.isVisible() && IsNormalState(window_.windowState()))
            normal_ = window_.geometry();
        break;
    default:
        break;
    }
    return false;
}

} // namespace morlaine
