// Pointer and primary screen, as the pointer warp tracker needs them.
//
// Positions are screen pixels of the primary screen: its top-left corner is (0, 0), x grows
// to the right and y downwards. A pointer on another monitor has coordinates outside
// 0..width-1 / 0..height-1.
#pragma once

#include <Qt>

#include <cstdint>

class QMouseEvent;
class QWidget;

namespace morlaine::platform {

struct ScreenSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

// Size of the primary screen in pixels; 0 x 0 when there is no screen.
ScreenSize PrimaryScreenSize();

// Reads the pointer position. False when it cannot be read (no screen); x and y are then
// left untouched.
bool PointerPosition(int32_t &x, int32_t &y);

// Maps a position in the widget's own pixels (as its mouse events give it) to the primary
// screen's pixels, as PointerPosition reads them. False when there is no screen; x and y are
// then left untouched.
bool ScreenPositionOf(const QWidget *widget, int localX, int localY, int32_t &x, int32_t &y);

// Moves the pointer. The window system reports the move as a pointer move of its own. Some
// window systems ignore the request (XWayland and remote desktops, for a visible pointer).
void MovePointer(int32_t x, int32_t y);

// Test hook: MovePointer does nothing while refused is true, as a window system that
// ignores warps.
void InjectRefusedPointerWarps(bool refused);

// Makes every pointer event go to the widget, wherever the pointer is, until released.
// Takes the capture from any other widget that held it. Does nothing for a null widget.
void CaptureMouse(QWidget *widget);

// The buttons held as a mouse event arrives, as one value of the button type (a set of its
// bits; Qt::NoButton when none).
Qt::MouseButton HeldButtons(const QMouseEvent *event);

// Whether the widget holds the capture now (another window or a popup may have taken it).
bool HoldsMouseCapture(const QWidget *widget);

// Releases the capture, whichever widget of the program holds it; nothing when none does.
void ReleaseMouseCapture();

// Drops the pointer moves queued in the program for the widget and not yet delivered.
// The moves the window system sends are already merged by the toolkit before delivery (a
// burst of moves reaches the widget as one), so what is left to drop are moves posted
// within the program.
void DropQueuedPointerMoves(QWidget *widget);

} // namespace morlaine::platform
