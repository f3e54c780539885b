#include "input/drag_handlers.h"

#include "fields/number_text.h"
#include "platform/pointer.h"

#include <cmath>

namespace morlaine {

bool DragButtonOf(Qt::MouseButton button, uint8_t &dragButton) {
    switch (button) {
    case Qt::LeftButton:
        dragButton = 0;
        return true;
    case Qt::RightButton:
        dragButton = 1;
        return true;
    case Qt::MiddleButton:
        dragButton = 2;
        return true;
    default:
        return false;
    }
}

void TDragHandlers::BeginDrag(QWidget *window) {
    Last = {};
    PointerWarp.Start(window);
}

bool TDragHandlers::PointerMovedSinceHandled() {
    int32_t dx = 0;
    int32_t dy = 0;
    if (!PointerWarp.GetDelta(dx, dy)) {
        return false;
    }
    return Last.Any ? (dx != Last.Dx || dy != Last.Dy) : (dx != 0 || dy != 0);
}

void TDragHandlers::SettleWhenIdle(QWidget *window, bool view) {
    if (SettlePending) {
        return;
    }
    SettlePending = true;
    platform::WhenIdle(window, [this, window, view] {
        SettlePending = false;
        if (!PointerWarp.Active || PointerWarp.CaptureWnd != window ||
            !PointerMovedSinceHandled()) {
            return;
        }
        if (view) {
            SetupGLMouseMove(window);
        } else {
            EditMouseMove(window);
        }
    });
}

bool TDragHandlers::EndedByLostRelease(QWidget *window, bool buttonHeld) {
    if (!PointerWarp.Active || PointerWarp.CaptureWnd != window) {
        return false;
    }
    if (buttonHeld && platform::HoldsMouseCapture(window)) {
        return false;
    }
    EndDrag();
    return true;
}

void TDragHandlers::EndDrag() {
    if (!PointerWarp.Active) {
        return;
    }
    const bool field = Host.FieldOf(PointerWarp.CaptureWnd) != nullptr;
    PointerWarp.Stop();
    if (field) {
        Host.ComputeSurface();
    }
}

// ---------------------------------------------------------------------------------------
// View orbit and zoom

void TDragHandlers::SetupGLMouseDown(QWidget *view, Qt::MouseButton button) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    Plot.DragButton = dragButton;
    Plot.PressViewRotZ = Plot.ViewRotZ;
    Plot.PressViewRotX = Plot.ViewRotX;
    Plot.PressViewDist = Plot.ViewDist;
    BeginDrag(view);
}

void TDragHandlers::SetupGLMouseMove(QWidget *view, bool buttonHeld) {
    if (EndedByLostRelease(view, buttonHeld)) {
        return;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    if (!PointerWarp.GetDelta(dx, dy)) {
        return;
    }
    // The position just read is the newest: moves still queued for the view are stale.
    platform::DropQueuedPointerMoves(view);
    if (Last.Any && dx == Last.Dx && dy == Last.Dy) {
        return;
    }
    Last = {true, dx, dy};

    const double fdx = dx;
    const double fdy = dy;
    switch (Plot.DragButton) {
    case 0:
        Plot.ViewRotZ = Plot.PressViewRotZ - fdx / 5;
        Plot.ViewRotX = Plot.PressViewRotX - fdy / 5;
        break;
    case 1:
        Plot.ViewDist = Plot.PressViewDist + fdy / 10;
        break;
    default:
        break;
    }
    Host.SetupCamera();
    Host.Redraw();
    SettleWhenIdle(view, true);
}

void TDragHandlers::SetupGLMouseUp(Qt::MouseButton button) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    // The release settles the view where the pointer is, should a move have gone unseen.
    QWidget *view = PointerWarp.CaptureWnd;
    if (Host.FieldOf(view) == nullptr && PointerMovedSinceHandled()) {
        SetupGLMouseMove(view);
    }
    PointerWarp.Stop();
}

// ---------------------------------------------------------------------------------------
// Value scrubbing

void TDragHandlers::EditMouseDown(QWidget *sender, Qt::MouseButton button) {
    uint8_t dragButton = 0;
    const FieldRow *row = Host.FieldOf(sender);
    if (!DragButtonOf(button, dragButton) || row == nullptr) {
        return;
    }
    Plot.ScrubIsCount = row->Kind == FieldKind::Count;
    double start = 0.0;
    ScrubStartValue = ReadNumber(Host.FieldText(sender), start) ? start : 1.0;
    BeginDrag(sender);
}

void TDragHandlers::EditMouseMove(QWidget *sender, bool buttonHeld) {
    if (EndedByLostRelease(sender, buttonHeld)) {
        return;
    }
    const FieldRow *row = Host.FieldOf(sender);
    if (row != nullptr) {
        platform::DropQueuedPointerMoves(sender);
    }
    // A start of zero or not a number steps by 1.
    const double start = ScrubStartValue;
    const double step = (start != 0.0 && !std::isnan(start)) ? std::fabs(start) : 1.0;

    int32_t dx = 0;
    int32_t dy = 0;
    if (!PointerWarp.GetDelta(dx, dy) || row == nullptr) {
        return;
    }
    // A move that finds the pointer where the last handled one did is stale. A sideways
    // move is not: it leaves the value as it is but is handled like any other, rewriting
    // the text and, with "Dynamic change", resampling (a formula using rnd draws anew).
    if (Last.Any && dx == Last.Dx && dy == Last.Dy) {
        return;
    }
    Last = {true, dx, dy};

    // Only the vertical travel counts, in extended precision, stored as a double: the
    // 80-bit product decides the last bit, and so the third decimal shown when the value
    // lies on a half. The one travel whose exact result is 0, 1000 pixels towards zero,
    // gives 0 exactly: the rounded product would leave the start times 2^-64 there, and
    // Zscale would never quite reach 0.
    double v = 0.0;
    if (!(start != 0.0 && std::isfinite(start) && dy == (start > 0.0 ? 1000 : -1000))) {
        v = static_cast<double>(start - static_cast<long double>(dy) * step * 0.001L);
    }
    Host.SetFieldText(sender, ScrubField(*row, Plot, v));
    if (Plot.DynamicChange) {
        Host.RepaintField(sender);
        Host.ComputeSurface();
    }
    SettleWhenIdle(sender, false);
}

void TDragHandlers::EditMouseUp(Qt::MouseButton button) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    // The release settles the value where the pointer is, should a move have gone unseen.
    QWidget *field = PointerWarp.CaptureWnd;
    if (Host.FieldOf(field) != nullptr && PointerMovedSinceHandled()) {
        EditMouseMove(field);
    }
    PointerWarp.Stop();
    Host.ComputeSurface();
}

} // namespace morlaine
