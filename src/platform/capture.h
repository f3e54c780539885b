// The mouse capture of a drag: every pointer event to one widget, wherever the pointer is.
#pragma once

class QWidget;

namespace morlaine::platform {

// Makes every pointer event go to the widget, wherever the pointer is, until released.
// Takes the capture from any other widget that held it. Does nothing for a null widget.
// On XWayland the cursor is hidden until the release, so that warps are carried out.
void CaptureMouse(QWidget *widget);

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
