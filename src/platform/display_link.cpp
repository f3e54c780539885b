/*
 * Borrows the toolkit's own X connection and turns its screens into pixel rectangles. Without a
 * GUI application the lookups give null results instead of failing.
 */
#include "platform/display_link.h"

#include <QGuiApplication>
#include <QPointF>
#include <QScreen>

#include <X11/Xlib.h>

#include <cmath>

namespace morlaine::platform::detail {

QGuiApplication *GuiApp() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

X11 X11Server() {
    QGuiApplication *app = GuiApp();
    auto *x11 =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // On another platform plugin the native interface is null, which leaves the default null
    // connection.
    if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr)
        return {};
    return {x11->connection(), static_cast<xcb_window_t>(DefaultRootWindow(x11->display()))};
}

int32_t Round(qreal v) {
    return static_cast<int32_t>(std::floor(v + 0.5));
}

// Only the size is scaled: 1280 wide at ratio 1.5 gives 1920, with left and top unchanged.
ScreenRect PixelRectOf(const QScreen *screen) {
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return {g.left(), g.top(), Round(g.width() * ratio), Round(g.height() * ratio)};
}

const QScreen *ToolkitScreenAt(const QPointF &global) {
    if (GuiApp() == nullptr)
        return nullptr;
    if (const QScreen *screen = QGuiApplication::screenAt(global.toPoint()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// Right and bottom are exclusive: Left 1920 with Width 1280 holds x from 1920 to 3199.
bool Holds(const ScreenRect &r, int32_t x, int32_t y) {
    return x >= r.Left && x - r.Left < r.Width && y >= r.Top && y - r.Top < r.Height;
}

} // namespace morlaine::platform::detail
