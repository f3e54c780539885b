// Pointer and screens, as the pointer warp tracker needs them.
//
// Positions are the screens' own pixels (device pixels, whatever scale the toolkit draws
// at) on the desktop that spans every monitor: on X11 the root window's coordinates, the
// top-left corner of the desktop at (0, 0), x growing to the right and y downwards. A
// monitor is a rectangle of that desktop.
#pragma once

#include <Qt>

#include <cstdint>

class QMouseEvent;
class QPointF;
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

// A count that changes whenever a monitor is added, removed or changes its size or place,
// so that a holder of a ScreenRect knows to take it again.
uint64_t ScreensGeneration();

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

// The position, in pixels, of the mouse event whose handler is running (the innermost
// HandlingMouseEvent), as the window system reported it: the press, move or release a
// handler runs for, not where the pointer has gone since. False outside such a handler.
bool EventPosition(int32_t &x, int32_t &y);

// Marks, for its lifetime, the mouse event a widget's handler is running for; whatever
// other events a nested event loop handles meanwhile, EventPosition gives this one's.
class HandlingMouseEvent {
public:
    explicit HandlingMouseEvent(const QMouseEvent *event);
    ~HandlingMouseEvent();
    HandlingMouseEvent(const HandlingMouseEvent &) = delete;
    HandlingMouseEvent &operator=(const HandlingMouseEvent &) = delete;

private:
    struct Position {
        bool Known = false;
        int32_t X = 0;
        int32_t Y = 0;
    };
    Position outer_;
    bool active_ = false;
};

// Moves the pointer. The window system reports the move as a pointer move of its own. Some
// window systems ignore the request (XWayland and remote desktops, for a visible pointer).
void MovePointer(int32_t x, int32_t y);

// Test hook: MovePointer does nothing while refused is true, as a window system that
// ignores warps.
void InjectRefusedPointerWarps(bool refused);

// Makes every pointer event go to the widget, wherever the pointer is, until released.
// Takes the capture from any other widget that held it. Does nothing for a null widget.
// On XWayland the cursor is hidden until the release, so that warps are carried out.
void CaptureMouse(QWidget *widget);

// The buttons held as a mouse event arrives, as one value of the button type (a set of its
// bits; Qt::NoButton when none).
Qt::MouseButton HeldButtons(const QMouseEvent *event);

// Whether the widget holds the capture now (another window or a popup may have taken it).
bool HoldsMouseCapture(const QWidget *widget);

// Whether the cursor is hidden for a drag now.
bool PointerHiddenForDrag();

// Releases the capture, whichever widget of the program holds it; nothing when none does.
// A cursor hidden by CaptureMouse is shown again.
void ReleaseMouseCapture();

// Drops the pointer moves queued in the program for the widget and not yet delivered.
// The moves the window system sends are already merged by the toolkit before delivery (a
// burst of moves reaches the widget as one), so what is left to drop are moves posted
// within the program.
void DropQueuedPointerMoves(QWidget *widget);

} // namespace morlaine::platform
