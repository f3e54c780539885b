#include "input/drag_handlers.h"

#include "fields/number_text.h"
#include "platform/capture.h"

#include <cmath>

namespace morlaine {

void TurnedFrom(double fromRotZ, double fromRotX, int32_t dx, int32_t dy, double &rotZ,
                double &rotX) {
    rotZ = fromRotZ - static_cast<double>(dx) / 5;
    rotX = fromRotX - static_cast<double>(dy) / 5;
}

double EyeMovedFrom(double fromDist, int32_t dy) {
    return fromDist + static_cast<double>(dy) / 10;
}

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

void TDragHandlers::BeginDrag(QWidget *window, DragKind kind, const FieldRow *row,
                              TMouseWarp::Point at) {
    Last = {};
    Kind = kind;
    Row = row;
    PointerWarp.Start(window, at);
}

bool TDragHandlers::NewTravel(const TMouseWarp::Point *at, int32_t &dx, int32_t &dy) {
    const bool tracked =
        at != nullptr ? PointerWarp.GetDelta(*at, dx, dy) : PointerWarp.GetDelta(dx, dy);
    if (!tracked) {
        return false;
    }
    if (Last.Any && dx == Last.Dx && dy == Last.Dy) {
        return false;
    }
    Last = {true, dx, dy};
    return true;
}

const FieldRow *TDragHandlers::FieldDraggedBy(const QWidget *window) const {
    return PointerWarp.Active && Kind == DragKind::Field && PointerWarp.CaptureWnd == window
               ? Row
               : nullptr;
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
    const bool field = Kind == DragKind::Field;
    PointerWarp.Stop();
    Kind = DragKind::None;
    Row = nullptr;
    if (field) {
        Host.ComputeSurface();
    }
}

// ---------------------------------------------------------------------------------------
// View orbit and zoom

void TDragHandlers::SetupGLMouseDown(QWidget *view, Qt::MouseButton button, TMouseWarp::Point at) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    Plot.DragButton = dragButton;
    Plot.PressViewRotZ = Plot.ViewRotZ;
    Plot.PressViewRotX = Plot.ViewRotX;
    Plot.PressViewDist = Plot.ViewDist;
    BeginDrag(view, DragKind::View, nullptr, at);
}

void TDragHandlers::TurnView(int32_t dx, int32_t dy) {
    switch (Plot.DragButton) {
    case 0:
        TurnedFrom(Plot.PressViewRotZ, Plot.PressViewRotX, dx, dy, Plot.ViewRotZ, Plot.ViewRotX);
        break;
    case 1:
        Plot.ViewDist = EyeMovedFrom(Plot.PressViewDist, dy);
        break;
    default:
        break;
    }
    Host.SetupCamera();
    Host.Redraw();
}

void TDragHandlers::SetupGLMouseMove(QWidget *view, bool buttonHeld, const TMouseWarp::Point *at) {
    if (EndedByLostRelease(view, buttonHeld)) {
        return;
    }
    if (!PointerWarp.Active || Kind != DragKind::View || PointerWarp.CaptureWnd != view) {
        return;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    const bool changed = NewTravel(at, dx, dy);
    // The travel just measured is the newest: moves still queued for the view are stale.
    platform::DropQueuedPointerMoves(view);
    if (changed) {
        TurnView(dx, dy);
    }
}

void TDragHandlers::SetupGLMouseUp(Qt::MouseButton button, const TMouseWarp::Point *at) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    if (at != nullptr && PointerWarp.Active && Kind == DragKind::View && NewTravel(at, dx, dy)) {
        TurnView(dx, dy);
    }
    EndDrag();
}

// ---------------------------------------------------------------------------------------
// Value scrubbing

void TDragHandlers::EditMouseDown(QWidget *sender, Qt::MouseButton button, TMouseWarp::Point at) {
    uint8_t dragButton = 0;
    const FieldRow *row = Host.FieldOf(sender);
    if (!DragButtonOf(button, dragButton) || row == nullptr) {
        return;
    }
    Plot.ScrubIsCount = row->Kind == FieldKind::Count;
    double start = 0.0;
    ScrubStartValue = ReadNumber(Host.FieldText(sender), start) ? start : 1.0;
    BeginDrag(sender, DragKind::Field, row, at);
}

void TDragHandlers::ScrubTo(QWidget *field, const FieldRow &row, int32_t dy) {
    // A start of zero or not a number steps by 1.
    const double start = ScrubStartValue;
    const double step = (start != 0.0 && !std::isnan(start)) ? std::fabs(start) : 1.0;
    // Only the vertical travel counts, in extended precision, stored as a double: the
    // 80-bit product decides the last bit, and so the third decimal shown when the value
    // lies on a half. The one travel whose exact result is 0, 1000 pixels towards zero,
    // gives 0 exactly: the rounded product would leave the start times 2^-64 there, and
    // Zscale would never quite reach 0.
    double v = 0.0;
    if (!(start != 0.0 && std::isfinite(start) && dy == (start > 0.0 ? 1000 : -1000))) {
        v = static_cast<double>(start - static_cast<long double>(dy) * step * 0.001L);
    }
    Host.SetFieldText(field, morlaine::ScrubField(row, Plot, v));
}

void TDragHandlers::EditMouseMove(QWidget *sender, bool buttonHeld, const TMouseWarp::Point *at) {
    if (EndedByLostRelease(sender, buttonHeld)) {
        return;
    }
    if (Host.FieldOf(sender) != nullptr) {
        platform::DropQueuedPointerMoves(sender);
    }
    const FieldRow *row = FieldDraggedBy(sender);
    if (row == nullptr) {
        return;
    }
    // A move that finds the travel the last handled one did is stale. A sideways move is
    // not: it leaves the value as it is but is handled like any other, rewriting the text
    // and, with "Dynamic change", resampling (a formula using rnd draws anew).
    int32_t dx = 0;
    int32_t dy = 0;
    if (!NewTravel(at, dx, dy)) {
        return;
    }
    ScrubTo(sender, *row, dy);
    if (Plot.DynamicChange) {
        Host.RepaintField(sender);
        Host.ComputeSurface();
    }
}

void TDragHandlers::EditMouseUp(Qt::MouseButton button, const TMouseWarp::Point *at) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    // The release's own position ends the drag; the one resampling below follows.
    QWidget *field = PointerWarp.CaptureWnd;
    const FieldRow *row = FieldDraggedBy(field);
    int32_t dx = 0;
    int32_t dy = 0;
    if (at != nullptr && row != nullptr && NewTravel(at, dx, dy)) {
        ScrubTo(field, *row, dy);
    }
    EndDrag();
}

} // namespace morlaine
