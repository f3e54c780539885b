// The pointer warp tracker's interface: turns mouse drags into unbounded relative motion.
//
// While a drag is tracked the mouse is captured by the window given to Start, and GetDelta
// reports the travel in pixels since the drag began. Pixels are the screen's own, whatever
// scale the toolkit draws at: the hand moves as far for the same travel on every screen. A
// pointer found on an edge of the screen the drag runs on (or beyond it, on another
// monitor) is moved one pixel inside the opposite edge and the jump is added to a running
// offset, so the reported travel keeps growing past the screen's border. When the screens
// change during a drag and none holds the pointer's last place any more, the window system
// has moved the pointer onto them: that move is no travel of the hand, and the drag keeps
// the travel it had and goes on from the pointer's new place.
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
    int32_t ScreenWidth = 0;       // size of the screen the drag runs on: the primary
    int32_t ScreenHeight = 0;      // screen's from Init, the drag's own from Start on
    int32_t ScreenLeft = 0;        // its top-left corner on the desktop
    int32_t ScreenTop = 0;
    uint64_t ScreensSeen = 0; // the screens' generation the size was taken at
    Point LastSeen;           // the pointer's place at the last travel counted, wraps done

    // The last wrap: where the pointer was found and where it was moved, and the jumps
    // added. Events the window system sent before the warp still carry positions near From;
    // they count with the offsets the drag had then.
    struct WarpRecord {
        bool Valid = false;
        Point From;
        Point To;
        int32_t JumpX = 0;
        int32_t JumpY = 0;
    };
    WarpRecord LastWarp;

    // Inactive, offsets 0, the primary screen's size taken. StartPos and CaptureWnd are left
    // alone.
    void Init();

    // Begins a drag counted from the present pointer position and captures the mouse for
    // window. A drag in progress is stopped first. When the pointer cannot be read the
    // tracker stays inactive and nothing is captured.
    void Start(QWidget *window);

    // Begins a drag counted from from, in screen pixels as GetDelta reads the pointer, and
    // captures the mouse for window; a drag in progress is stopped first. The drag wraps at
    // the edges of the screen that holds from. A button-down handler passes the press's
    // own position: by the time the handler runs the pointer may already have moved on (the
    // program may have been busy between the press and its handler, ending an entry in the
    // control that lost the focus), and travel counted from there would come up short for
    // the whole drag.
    void Start(QWidget *window, Point from);

    // Ends the drag: inactive, offsets 0, capture released. Does nothing at all when idle.
    void Stop();

    // Total travel since the drag began (dx right, dy down), with edge wraps applied, at the
    // pointer's present position. False, with dx = dy = 0, when no drag is tracked or the
    // pointer cannot be read. Where the window system does not carry out the warp, the
    // offset stays as it was and the travel is bounded by the screen edge; nothing piles up
    // however long the pointer rests there.
    bool GetDelta(int32_t &dx, int32_t &dy);

    // Total travel at a mouse event the window system reported at at (screen pixels). While
    // a button is still held, the pointer's present position is the newest of the drag and
    // counts, wraps included, as above. Once every button is up the pointer may have moved
    // on past the release: the event's own position counts, with the offsets the drag had
    // when the event was sent, and nothing is wrapped. A late or queued move never sees
    // motion after the release. A release where the window system put the pointer as the
    // screens changed counts the travel of the hand's last place.
    bool GetDelta(Point at, int32_t &dx, int32_t &dy);

private:
    // The travel at the pointer's present position p, the screen taken again if the screens
    // changed and the edges wrapped. A pointer the window system moved because the screens
    // changed keeps the travel of the hand's last place (MovedByScreens).
    void TravelAt(Point p, const Point *event, int32_t &dx, int32_t &dy);
    // Whether the screens changed since the last travel counted and the window system moved
    // the pointer onto them (no screen holds the last place); kept is then the travel of the
    // hand's last place, the event's when it was sent before the change. When the screens
    // changed, the screen is taken again at p.
    bool MovedByScreens(Point p, const Point *event, Point &kept);
    // Takes the size and place of the screen that holds p.
    void TakeScreen(Point p);
    // Wraps the present position p at the edges, as many as it lies on.
    void WrapAtEdges(Point &p);
    // Warps the pointer from p to (toX, toY) and reads it back; when it is there, takes its
    // position and adds jump to offset.
    void Wrap(Point &p, int32_t toX, int32_t toY, int32_t &offset, int32_t jump, bool &first);
};

} // namespace morlaine
