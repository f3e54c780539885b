// The pointer warp tracker's interface: turns mouse drags into unbounded relative motion.
//
// While a drag is tracked the mouse is captured by the window given to Start, and GetDelta
// reports the travel in pixels since the drag began. A pointer found on an edge of the
// primary screen is moved one pixel inside the opposite edge and the jump is added to a
// running offset, so the reported travel keeps growing past the screen border.
//
// A plain value held by the main window: no virtual operations, no allocation. One drag is
// tracked at a time; only the user-interface thread uses it.
#pragma once

#include <cstdint>

class QWidget;

namespace morlaine {

struct TMouseWarp {
    struct Point {
        int32_t X = 0;
        int32_t Y = 0;
    };

    Point StartPos;                // pointer position when the current drag began
    QWidget *CaptureWnd = nullptr; // the window given to Start; never dereferenced here
    bool Active = false;           // true between a successful Start and the next Stop
    int32_t OffsetX = 0;           // screen widths added by horizontal wraps in this drag
    int32_t OffsetY = 0;           // screen heights added by vertical wraps in this drag
    int32_t ScreenWidth = 0;       // primary screen size, taken once by Init
    int32_t ScreenHeight = 0;

    // Inactive, offsets 0, the screen size taken. StartPos and CaptureWnd are left alone.
    void Init();

    // Begins a drag counted from the present pointer position and captures the mouse for
    // window. A drag in progress is stopped first. When the pointer cannot be read the
    // tracker stays inactive and nothing is captured.
    void Start(QWidget *window);

    // Begins a drag counted from from, in screen pixels as GetDelta reads the pointer, and
    // captures the mouse for window; a drag in progress is stopped first. A button-down
    // handler passes the press's own position: by the time the handler runs the pointer may
    // already have moved on (the program may have been busy between the press and its
    // handler, ending an entry in the control that lost the focus), and travel counted from
    // there would come up short for the whole drag.
    void Start(QWidget *window, Point from);

    // Ends the drag: inactive, offsets 0, capture released. Does nothing at all when idle.
    void Stop();

    // Total travel since the drag began (dx right, dy down), with edge wraps applied.
    // False, with dx = dy = 0, when no drag is tracked or the pointer cannot be read.
    // Where the window system does not carry out the warp, the offset stays as it was and
    // the travel is bounded by the screen edge; nothing piles up however long the pointer
    // rests there.
    bool GetDelta(int32_t &dx, int32_t &dy);

private:
    // Warps the pointer from (x, y) to (toX, toY) and reads it back; when it is there, takes
    // its position and adds jump to offset.
    static void Wrap(int32_t &x, int32_t &y, int32_t toX, int32_t toY, int32_t &offset,
                     int32_t jump);
};

} // namespace morlaine
