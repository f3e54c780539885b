#include "input/mouse_warp.h"

#include "platform/capture.h"
#include "platform/pointer.h"
#include "platform/screens.h"

namespace morlaine {

namespace {

int32_t Distance(int32_t a, int32_t b) {
    return a > b ? a - b : b - a;
}

// Whether a coordinate read back after a warp is nearer the warp's target than where the
// pointer was found: the warp was carried out (a hand moving meanwhile shifts it a little,
// never across half the screen).
bool Reached(int32_t found, int32_t target, int32_t now) {
    return Distance(now, target) < Distance(now, found);
}

} // namespace

void TMouseWarp::Init() {
    Active = false;
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    ScreenWidth = screen.Width;
    ScreenHeight = screen.Height;
    ScreenLeft = 0;
    ScreenTop = 0;
    ScreensSeen = platform::ScreensGeneration();
    OffsetX = 0;
    OffsetY = 0;
    LastWarp = {};
}

void TMouseWarp::Start(QWidget *window) {
    Point now = StartPos;
    if (platform::PointerPosition(now.X, now.Y)) {
        Start(window, now);
        return;
    }
    if (Active) {
        Stop();
    }
    CaptureWnd = window;
}

void TMouseWarp::Start(QWidget *window, Point from) {
    if (Active) {
        Stop();
    }
    CaptureWnd = window;
    StartPos = from;
    LastSeen = from;
    TakeScreen(from);
    LastWarp = {};
    Active = true;
    platform::CaptureMouse(CaptureWnd);
}

void TMouseWarp::Stop() {
    if (!Active) {
        return;
    }
    Active = false;
    OffsetX = 0;
    OffsetY = 0;
    LastWarp = {};
    platform::ReleaseMouseCapture();
}

void TMouseWarp::TakeScreen(Point p) {
    const platform::ScreenRect screen = platform::WrapArea(CaptureWnd, p.X, p.Y);
    ScreenLeft = screen.Left;
    ScreenTop = screen.Top;
    ScreenWidth = screen.Width;
    ScreenHeight = screen.Height;
    ScreensSeen = platform::ScreensGeneration();
}

void TMouseWarp::Wrap(Point &p, int32_t toX, int32_t toY, int32_t &offset, int32_t jump,
                      bool &first) {
    const Point from = p;
    platform::MovePointer(toX, toY);
    // Not every window system honours a warp (XWayland and remote desktops ignore those of
    // a visible pointer): the jump counts only when the pointer is really there. Otherwise
    // the drag goes on unwrapped, held at the screen edge.
    Point now = p;
    const bool read = platform::PointerPosition(now.X, now.Y);
    if (!read || !(toX != p.X ? Reached(p.X, toX, now.X) : Reached(p.Y, toY, now.Y))) {
        return;
    }
    p = now;
    offset += jump;
    if (first) {
        LastWarp = {true, from, now, 0, 0};
        first = false;
    }
    LastWarp.To = now;
    (&offset == &OffsetX ? LastWarp.JumpX : LastWarp.JumpY) += jump;
}

void TMouseWarp::WrapAtEdges(Point &p) {
    const int32_t w = ScreenWidth;
    const int32_t h = ScreenHeight;
    const int32_t left = ScreenLeft;
    const int32_t top = ScreenTop;
    const int32_t right = left + w - 1;
    const int32_t bottom = top + h - 1;
    bool first = true;
    // In this order, each test on the coordinates the previous ones left: the pointer lands
    // one pixel inside the opposite edge, so it is never found on an edge again by the next
    // call. A pointer beyond an edge (on a monitor beside) jumps by the screen's size and
    // its distance past the edge, so the travel stays whole.
    if (p.X <= left) {
        Wrap(p, right - 1, p.Y, OffsetX, -(w + (left - p.X)), first);
    }
    if (p.Y <= top) {
        Wrap(p, p.X, bottom - 1, OffsetY, -(h + (top - p.Y)), first);
    }
    if (p.X >= right) {
        Wrap(p, left + 1, p.Y, OffsetX, w + (p.X - right), first);
    }
    if (p.Y >= bottom) {
        Wrap(p, p.X, top + 1, OffsetY, h + (p.Y - bottom), first);
    }
}

bool TMouseWarp::GetDelta(int32_t &dx, int32_t &dy) {
    dx = 0;
    dy = 0;
    if (!Active) {
        return false;
    }
    Point p;
    if (!platform::PointerPosition(p.X, p.Y)) {
        return false;
    }
    TravelAt(p, nullptr, dx, dy);
    return true;
}

bool TMouseWarp::MovedByScreens(Point p, const Point *event, Point &kept) {
    // A monitor plugged in or out, or a resolution changed during the drag: the drag runs
    // on the screen the pointer is on now. When no screen holds the last place any more,
    // the window system has moved the pointer into the screens as they are now and the
    // hand has travelled nothing: the drag keeps the travel of the hand's last place. That
    // place is the event's, when the event was sent before the change (no screen holds it
    // either), and otherwise the last place counted.
    if (platform::ScreensGeneration() == ScreensSeen) {
        return false;
    }
    const bool moved = !platform::IsOnAScreen(LastSeen.X, LastSeen.Y);
    const Point last =
        event != nullptr && !platform::IsOnAScreen(event->X, event->Y) ? *event : LastSeen;
    kept = {OffsetX + last.X - StartPos.X, OffsetY + last.Y - StartPos.Y};
    TakeScreen(p);
    return moved;
}

void TMouseWarp::TravelAt(Point p, const Point *event, int32_t &dx, int32_t &dy) {
    Point kept;
    const bool moved = MovedByScreens(p, event, kept);
    WrapAtEdges(p);
    if (moved) {
        // Counted on from the new place, wrapped if the move left it on an edge.
        StartPos = {OffsetX + p.X - kept.X, OffsetY + p.Y - kept.Y};
    }
    LastSeen = p;
    dx = OffsetX + p.X - StartPos.X;
    dy = OffsetY + p.Y - StartPos.Y;
}

bool TMouseWarp::GetDelta(Point at, int32_t &dx, int32_t &dy) {
    dx = 0;
    dy = 0;
    if (!Active) {
        return false;
    }
    Point now;
    bool held = false;
    if (!platform::PointerState(now.X, now.Y, held)) {
        return false;
    }
    // Whether the event was sent before the last warp: it lies nearer where the pointer was
    // found than where it was moved. An event after the warp ends the question.
    bool beforeWarp = false;
    if (LastWarp.Valid) {
        const int32_t fromDistance =
            Distance(at.X, LastWarp.From.X) + Distance(at.Y, LastWarp.From.Y);
        const int32_t toDistance = Distance(at.X, LastWarp.To.X) + Distance(at.Y, LastWarp.To.Y);
        beforeWarp = fromDistance < toDistance;
        LastWarp.Valid = beforeWarp;
    }
    if (held) {
        TravelAt(now, &at, dx, dy);
        return true;
    }
    // A release where the window system put the pointer as the screens changed, before any
    // move was counted there: the travel of the hand's last place. A release sent before the
    // change (no screen holds it) counts from where it was sent.
    Point kept;
    if (MovedByScreens(at, nullptr, kept) && platform::IsOnAScreen(at.X, at.Y)) {
        StartPos = {OffsetX + at.X - kept.X, OffsetY + at.Y - kept.Y};
        LastWarp = {};
        beforeWarp = false;
    }
    const int32_t offsetX = beforeWarp ? OffsetX - LastWarp.JumpX : OffsetX;
    const int32_t offsetY = beforeWarp ? OffsetY - LastWarp.JumpY : OffsetY;
    dx = offsetX + at.X - StartPos.X;
    dy = offsetY + at.Y - StartPos.Y;
    return true;
}

} // namespace morlaine
