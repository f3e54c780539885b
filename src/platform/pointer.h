// The pointer: its position and moving it, in the screens' pixels (see screens.h).
#pragma once

#include <cstdint>

class QPointF;
class QWidget;

namespace morlaine::platform {

// Reads the pointer position. False when it cannot be read (no screen); x and y are then
// left untouched.
bool PointerPosition(int32_t &x, int32_t &y);

// As PointerPosition, and whether a mouse button is held down now.
bool PointerState(int32_t &x, int32_t &y, bool &buttonHeld);

// Maps a position the toolkit gives on its desktop (a mouse event's global position, in
// the toolkit's scaled units) to pixels. False when there is no screen.
bool ScreenPositionOf(const QPointF &global, int32_t &x, int32_t &y);

// Maps a position in the widget's own units (as its mouse events give it) to pixels. False
// when there is no screen; x and y are then left untouched.
bool ScreenPositionOf(const QWidget *widget, int localX, int localY, int32_t &x, int32_t &y);

// Moves the pointer. The window system reports the move as a pointer move of its own. Some
// window systems ignore the request (XWayland and remote desktops, for a visible pointer).
void MovePointer(int32_t x, int32_t y);

// Test hook: MovePointer does nothing while refused is true, as a window system that
// ignores warps.
void InjectRefusedPointerWarps(bool refused);

} // namespace morlaine::platform
