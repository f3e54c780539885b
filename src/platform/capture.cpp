/*
 * Grabs the mouse through the toolkit and keeps one flag, shared by capture and release, so that
 * the hidden cursor is put back exactly once.
 */
#include "platform/capture.h"

#include "platform/screens.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace morlaine::platform {

namespace {

bool cursorHidden = false;

} // namespace

void CaptureMouse(QWidget *widget) {
    if (widget == nullptr)
        return;
    widget->grabMouse();
    // The toolkit stacks override cursors and the release pops one: a second capture with no
    // release between must not push another.
    if (!cursorHidden && OnXWayland()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        cursorHidden = true;
    }
}

bool HoldsMouseCapture(const QWidget *widget) {
    return widget != nullptr && QWidget::mouseGrabber() == widget;
}

void ReleaseMouseCapture() {
    if (QWidget *holder = QWidget::mouseGrabber()) {
        holder->releaseMouse();
    }
    // Tested apart from the holder, so the cursor returns even when the grab is already gone.
    if (cursorHidden) {
        cursorHidden = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

bool PointerHiddenForDrag() {
    return cursorHidden;
}

void DropQueuedPointerMoves(QWidget *widget) {
    if (widget != nullptr) {
        QCoreApplication::removePostedEvents(widget, QEvent::MouseMove);
    }
}

} // namespace morlaine::platform
