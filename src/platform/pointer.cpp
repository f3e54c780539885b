#include "platform/pointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace morlaine::platform {

namespace {

bool warpsRefused = false;

QScreen *PrimaryScreen() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

} // namespace

ScreenSize PrimaryScreenSize() {
    const QScreen *screen = PrimaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->geometry();
    return {area.width(), area.height()};
}

bool PointerPosition(int32_t &x, int32_t &y) {
    const QScreen *screen = PrimaryScreen();
    if (screen == nullptr) {
        return false;
    }
    const QPoint origin = screen->geometry().topLeft();
    const QPoint p = QCursor::pos() - origin;
    x = p.x();
    y = p.y();
    return true;
}

bool ScreenPositionOf(const QWidget *widget, int localX, int localY, int32_t &x, int32_t &y) {
    const QScreen *screen = PrimaryScreen();
    if (screen == nullptr || widget == nullptr) {
        return false;
    }
    const QPoint p = widget->mapToGlobal(QPoint(localX, localY)) - screen->geometry().topLeft();
    x = p.x();
    y = p.y();
    return true;
}

void InjectRefusedPointerWarps(bool refused) {
    warpsRefused = refused;
}

void MovePointer(int32_t x, int32_t y) {
    const QScreen *screen = PrimaryScreen();
    if (screen == nullptr || warpsRefused) {
        return;
    }
    QCursor::setPos(screen->geometry().topLeft() + QPoint(x, y));
}

void CaptureMouse(QWidget *widget) {
    if (widget != nullptr) {
        widget->grabMouse();
    }
}

Qt::MouseButton HeldButtons(const QMouseEvent *event) {
    return static_cast<Qt::MouseButton>(event->buttons().toInt());
}

bool HoldsMouseCapture(const QWidget *widget) {
    return widget != nullptr && QWidget::mouseGrabber() == widget;
}

void ReleaseMouseCapture() {
    if (QWidget *holder = QWidget::mouseGrabber()) {
        holder->releaseMouse();
    }
}

void DropQueuedPointerMoves(QWidget *widget) {
    if (widget != nullptr) {
        QCoreApplication::removePostedEvents(widget, QEvent::MouseMove);
    }
}

} // namespace morlaine::platform
