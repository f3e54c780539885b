#include "input/drag_handlers.h"

#include "fields/number_text.h"
#include "platform/capture.h"
#include "plot/drag_travel.h"

namespace morlaine {

namespace {

// What differs between the kinds of drag in their life beside the values they follow.
struct KindTraits {
    bool DropsIdleMoves; // moves queued for the control are dropped with no drag tracked
    bool ResamplesAtEnd; // the drag's end resamples the surface
};

constexpr KindTraits TraitsOf(DragKind kind) {
    switch (kind) {
    case DragKind::View:
        return {false, false};
    case DragKind::Field:
        return {true, true};
    case DragKind::None:
        break;
    }
    return {false, false};
}

} // namespace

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

bool TDragHandlers::TakeStart(DragKind kind, QWidget *sender) {
    switch (kind) {
    case DragKind::View:
        Plot.PressViewRotZ = Plot.ViewRotZ;
        Plot.PressViewRotX = Plot.ViewRotX;
        Plot.PressViewDist = Plot.ViewDist;
        Row = nullptr;
        return true;
    case DragKind::Field: {
        const FieldRow *row = Host.FieldOf(sender);
        if (row == nullptr) {
            return false;
        }
        Plot.ScrubIsCount = row->Kind == FieldKind::Count;
        double start = 0.0;
        ScrubStartValue = ReadNumber(Host.FieldText(sender), start) ? start : 1.0;
        Row = row;
        return true;
    }
    case DragKind::None:
        break;
    }
    return false;
}

void TDragHandlers::MouseDown(DragKind kind, QWidget *sender, Qt::MouseButton button,
                              TMouseWarp::Point at) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton) || !TakeStart(kind, sender)) {
        return;
    }
    // The view's turn or eye follows the button; a field drags alike with any of them.
    if (kind == DragKind::View) {
        Plot.DragButton = dragButton;
    }
    Last = {};
    Kind = kind;
    PointerWarp.Start(sender, at);
}

bool TDragHandlers::Tracks(DragKind kind, const QWidget *sender) const {
    return PointerWarp.Active && Kind == kind && PointerWarp.CaptureWnd == sender;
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

void TDragHandlers::Follow(int32_t dx, int32_t dy) {
    switch (Kind) {
    case DragKind::View:
        switch (Plot.DragButton) {
        case 0:
            TurnedFrom(Plot.PressViewRotZ, Plot.PressViewRotX, dx, dy, Plot.ViewRotZ,
                       Plot.ViewRotX);
            break;
        case 1:
            Plot.ViewDist = EyeMovedFrom(Plot.PressViewDist, dy);
            break;
        default:
            break;
        }
        Host.SetupCamera();
        Host.Redraw();
        break;
    case DragKind::Field:
        // Only the vertical travel counts.
        Host.SetFieldText(PointerWarp.CaptureWnd,
                          ScrubField(*Row, Plot, ScrubbedFrom(ScrubStartValue, dy)));
        break;
    case DragKind::None:
        break;
    }
}

bool TDragHandlers::EndedByLostRelease(QWidget *sender, bool buttonHeld) {
    if (!PointerWarp.Active || PointerWarp.CaptureWnd != sender) {
        return false;
    }
    if (buttonHeld && platform::HoldsMouseCapture(sender)) {
        return false;
    }
    EndDrag();
    return true;
}

void TDragHandlers::MouseMove(DragKind kind, QWidget *sender, bool buttonHeld,
                              const TMouseWarp::Point *at) {
    if (EndedByLostRelease(sender, buttonHeld)) {
        return;
    }
    const bool tracked = Tracks(kind, sender);
    // The travel measured next is the newest: moves still queued for sender are stale.
    if (tracked || TraitsOf(kind).DropsIdleMoves) {
        platform::DropQueuedPointerMoves(sender);
    }
    // A move that finds the travel the last handled one did is stale. A sideways move of a
    // field is not: it leaves the value as it is but is handled like any other, rewriting
    // the text and, with "Dynamic change", resampling (a formula using rnd draws anew).
    int32_t dx = 0;
    int32_t dy = 0;
    if (!tracked || !NewTravel(at, dx, dy)) {
        return;
    }
    Follow(dx, dy);
    if (kind == DragKind::Field && Plot.DynamicChange) {
        Host.RepaintField(sender);
        Host.ComputeSurface();
    }
}

void TDragHandlers::MouseUp(DragKind kind, Qt::MouseButton button, const TMouseWarp::Point *at) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    // The release's own position ends the drag; a field's one resampling follows.
    int32_t dx = 0;
    int32_t dy = 0;
    if (at != nullptr && PointerWarp.Active && Kind == kind && NewTravel(at, dx, dy)) {
        Follow(dx, dy);
    }
    EndDrag();
}

void TDragHandlers::Mouse(DragKind kind, MouseAction action, QWidget *sender,
                          Qt::MouseButton button, TMouseWarp::Point at) {
    switch (action) {
    case MouseAction::Down:
        MouseDown(kind, sender, button, at);
        break;
    case MouseAction::Move:
        MouseMove(kind, sender, button != Qt::NoButton, &at);
        break;
    case MouseAction::Up:
        MouseUp(kind, button, &at);
        break;
    }
}

void TDragHandlers::EndDrag() {
    if (!PointerWarp.Active) {
        return;
    }
    const bool resample = TraitsOf(Kind).ResamplesAtEnd;
    PointerWarp.Stop();
    Kind = DragKind::None;
    Row = nullptr;
    if (resample) {
        Host.ComputeSurface();
    }
}

} // namespace morlaine
