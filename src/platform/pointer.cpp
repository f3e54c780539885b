/*
 * Reads and moves the pointer in screen pixels, through the X server when there is a connection
 * and through the toolkit otherwise. A read over X also brings the held monitor list up to date
 * before it returns, so a caller that then looks up the screen under the position uses matching
 * data. Toolkit positions are scaled about their own screen's corner on the way in, and
 * MovePointer undoes that scaling on the way out.
 */
#include "platform/pointer.h"

#include "platform/display_link.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointF>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace morlaine::platform {

using namespace detail;

namespace {

bool warpsRefused = false;

} // namespace

bool PointerState(int32_t &x, int32_t &y, bool &buttonHeld) {
    const X11 x11 = X11Server();
    if (x11.Connection != nullptr) {
        // The monitors first: a change of the screens the position already shows is known
        // with it.
        const MonitorsAsked monitors = AskMonitors(x11);
        const xcb_query_pointer_cookie_t asked = xcb_query_pointer(x11.Connection, x11.Root);
        // Both requests are already sent, so the two answers cost one wait. This one is taken
        // before the pointer's is checked, so it is collected even when that query fails.
        TakeMonitors(x11, monitors);
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(x11.Connection, asked, nullptr);
        if (reply == nullptr)
            return false;
        x = reply->root_x;
        y = reply->root_y;
        // The mask also carries modifier keys such as Shift, so only the five button bits are
        // tested.
        constexpr uint16_t Buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                     XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
                                     XCB_KEY_BUT_MASK_BUTTON_5;
        buttonHeld = (reply->mask & Buttons) != 0;
        std::free(reply);
        return true;
    }
    if (GuiApp() == nullptr || QGuiApplication::primaryScreen() == nullptr)
        return false;
    buttonHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
    return ScreenPositionOf(QPointF(QCursor::pos()), x, y);
}

bool PointerPosition(int32_t &x, int32_t &y) {
    bool held = false;
    return PointerState(x, y, held);
}

bool ScreenPositionOf(const QPointF &global, int32_t &x, int32_t &y) {
    const QScreen *screen = ToolkitScreenAt(global);
    if (screen == nullptr)
        return false;
    // The toolkit keeps each screen's top-left corner in pixels and scales from there.
    const QPointF origin = screen->geometry().topLeft();
    // With the corner at (1920, 0) and a ratio of 1.5, (2020, 100) is (100, 100) from the corner,
    // which scales to (150, 150) and gives pixel (2070, 150).
    const QPointF p = (global - origin) * screen->devicePixelRatio() + origin;
    x = Round(p.x());
    y = Round(p.y());
    return true;
}

bool ScreenPositionOf(const QWidget *widget, int localX, int localY, int32_t &x, int32_t &y) {
    if (widget == nullptr)
        return false;
    return ScreenPositionOf(widget->mapToGlobal(QPointF(localX, localY)), x, y);
}

void InjectRefusedPointerWarps(bool refused) {
    warpsRefused = refused;
}

void MovePointer(int32_t x, int32_t y) {
    if (warpsRefused)
        return;
    const X11 x11 = X11Server();
    if (x11.Connection != nullptr) {
        // No source window makes the move unconditional, and the root as destination makes x and y
        // absolute. The protocol carries them as 16-bit values.
        xcb_warp_pointer(x11.Connection, XCB_NONE, x11.Root, 0, 0, 0, 0, static_cast<int16_t>(x),
                         static_cast<int16_t>(y));
        // No reply is awaited here, so without the flush the request could stay in xcb's output
        // buffer.
        xcb_flush(x11.Connection);
        return;
    }
    if (GuiApp() == nullptr)
        return;
    for (QScreen *screen : QGuiApplication::screens()) {
        const ScreenRect r = PixelRectOf(screen);
        if (Holds(r, x, y)) {
            // At a ratio of 2 with the corner at (1920, 0), pixel (2120, 100) becomes (200, 100) /
            // 2 + (1920, 0) = (2020, 50).
            const QPointF logical = QPointF(x - r.Left, y - r.Top) / screen->devicePixelRatio() +
                                    QPointF(r.Left, r.Top);
            QCursor::setPos(screen, logical.toPoint());
            return;
        }
    }
}

} // namespace morlaine::platform
