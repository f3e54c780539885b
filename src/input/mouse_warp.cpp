#include "input/mouse_warp.h"

#include "platform/pointer.h"

namespace morlaine {

void TMouseWarp::Init() {
    Active = false;
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    ScreenWidth = screen.Width;
    ScreenHeight = screen.Height;
    OffsetX = 0;
    OffsetY = 0;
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
    platform::ReleaseMouseCapture();
}

namespace {

// Whether a coordinate read back after a warp is nearer the warp's target than where the
// pointer was found: the warp was carried out (a hand moving meanwhile shifts it a little,
// never across half the screen).
bool Reached(int32_t found, int32_t target, int32_t now) {
    const auto distance = [](int32_t a, int32_t b) { return a > b ? a - b : b - a; };
    return distance(now, target) < distance(now, found);
}

} // namespace

void TMouseWarp::Wrap(int32_t &x, int32_t &y, int32_t toX, int32_t toY, int32_t &offset,
                      int32_t jump) {
    platform::MovePointer(toX, toY);
    // Not every window system honours a warp (XWayland and remote desktops ignore those of
    // a visible pointer): the jump counts only when the pointer is really there. Otherwise
    // the drag goes on unwrapped, held at the screen edge.
    int32_t nowX = x;
    int32_t nowY = y;
    const bool read = platform::PointerPosition(nowX, nowY);
    if (!read || !(toX != x ? Reached(x, toX, nowX) : Reached(y, toY, nowY))) {
        return;
    }
    x = nowX;
    y = nowY;
    offset += jump;
}

bool TMouseWarp::GetDelta(int32_t &dx, int32_t &dy) {
    dx = 0;
    dy = 0;
    if (!Active) {
        return false;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (!platform::PointerPosition(x, y)) {
        return false;
    }
    const int32_t w = ScreenWidth;
    const int32_t h = ScreenHeight;
    // Equality only, in this order, each test on the coordinates the previous ones left:
    // the pointer lands one pixel inside the opposite edge, so it is never found on an edge
    // again by the next call.
    if (x == 0) {
        Wrap(x, y, w - 2, y, OffsetX, -w);
    }
    if (y == 0) {
        Wrap(x, y, x, h - 2, OffsetY, -h);
    }
    if (x == w - 1) {
        Wrap(x, y, 1, y, OffsetX, w);
    }
    if (y == h - 1) {
        Wrap(x, y, x, 1, OffsetY, h);
    }
    dx = OffsetX + x - StartPos.X;
    dy = OffsetY + y - StartPos.Y;
    return true;
}

} // namespace morlaine
