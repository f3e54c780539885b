// The monitors, as the pointer warp tracker needs them.
//
// Positions are the screens' own pixels (device pixels, whatever scale the toolkit draws
// at) on the desktop that spans every monitor: on X11 the root window's coordinates, the
// top-left corner of the desktop at (0, 0), x growing to the right and y downwards. A
// monitor is a rectangle of that desktop. The pointer, mouse-event and capture headers
// use the same positions.
#pragma once

#include <cstdint>
#include <initializer_list>

class QWidget;

namespace morlaine::platform {

struct ScreenSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

// A monitor's rectangle on the desktop, in pixels.
struct ScreenRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Size of the primary screen in pixels; 0 x 0 when there is no screen.
ScreenSize PrimaryScreenSize();

// The monitor that holds the point; when none does, the primary one (or the first). All
// zero when there is no screen.
ScreenRect ScreenAt(int32_t x, int32_t y);

// Whether a monitor holds the point. The X server keeps the pointer on its monitors: when
// they change and none holds the pointer any more, the server moves it onto one that does.
bool IsOnAScreen(int32_t x, int32_t y);

// Where a drag that starts at (x, y) on window wraps: the monitor that holds the point,
// where the window system carries out a warp anywhere on it. XWayland carries one out only
// inside the window the pointer is over: there, the part of the monitor that window's
// client area covers.
ScreenRect WrapArea(const QWidget *window, int32_t x, int32_t y);

// Whether the X server is XWayland (its outputs are named so). XWayland moves the pointer
// only while no cursor is shown, and only inside the window the pointer is over.
bool OnXWayland();

// Test hook: OnXWayland answers as given while overridden is true.
void InjectXWayland(bool overridden, bool xwayland);

// Test hook: while overridden, the monitors are those given (the first one primary), as if
// the window system had them; each call counts as a change of the screens.
void InjectScreens(bool overridden, std::initializer_list<ScreenRect> monitors = {});

// A count that changes whenever a monitor is added, removed or changes its size or place,
// so that a holder of a ScreenRect knows to take it again.
uint64_t ScreensGeneration();

} // namespace morlaine::platform
