// What the platform's pointer, screen, event and capture files share: the program's
// connection to the X server and the toolkit's screens in pixels. Used only inside
// src/platform.
#pragma once

#include "platform/screens.h"

#include <QtGlobal>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>

class QGuiApplication;
class QPointF;
class QScreen;

namespace morlaine::platform::detail {

// The running application as a GUI one; nullptr when there is none.
QGuiApplication *GuiApp();

// The program's connection to the X server, or a null connection when it runs on another
// window system (or has no application yet).
struct X11 {
    xcb_connection_t *Connection = nullptr;
    xcb_window_t Root = XCB_NONE;
};
X11 X11Server();

// Rounds to the nearest whole number, an exact half upwards.
int32_t Round(qreal v);

// A toolkit's screen in pixels: the toolkit keeps its place in pixels and scales its size.
ScreenRect PixelRectOf(const QScreen *screen);

// The toolkit's screen that holds a position of its desktop, or the primary one; nullptr
// when there is no screen.
const QScreen *ToolkitScreenAt(const QPointF &global);

// Whether the rectangle holds the pixel.
bool Holds(const ScreenRect &r, int32_t x, int32_t y);

// A request for the X server's monitors sent just before another (the pointer's
// position), so that both answers tell of one moment of the server: a change of the
// screens is then known with the first pointer position after it, ahead of the toolkit's
// notice.
struct MonitorsAsked {
    bool Sent = false;
    xcb_randr_get_monitors_cookie_t Cookie{};
};
MonitorsAsked AskMonitors(const X11 &x11);

// Takes the answer: when the monitors differ from those held, holds them and counts a
// change of the screens (ScreensGeneration).
void TakeMonitors(const X11 &x11, MonitorsAsked asked);

// Starts recording the X server's pointer events (once per application), so that mouse
// events handled from then on can be matched back to the server's exact pixels.
void RecordMouseEvents();

} // namespace morlaine::platform::detail
