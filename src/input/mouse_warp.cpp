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
    if (Active) {
        Stop();
    }
    CaptureWnd = window;
    if (platform::PointerPosition(StartPos.X, StartPos.Y)) {
        Active = true;
        platform::CaptureMouse(CaptureWnd);
    }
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
        x = w - 2;
        OffsetX -= w;
        platform::MovePointer(x, y);
    }
    if (y == 0) {
        y = h - 2;
        OffsetY -= h;
        platform::MovePointer(x, y);
    }
    if (x == w - 1) {
        x = 1;
        OffsetX += w;
        platform::MovePointer(x, y);
    }
    if (y == h - 1) {
        y = 1;
        OffsetY += h;
        platform::MovePointer(x, y);
    }
    dx = OffsetX + x - StartPos.X;
    dy = OffsetY + y - StartPos.Y;
    return true;
}

} // namespace morlaine
