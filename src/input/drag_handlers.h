// Mouse drags of the main window: turning and zooming the view, and dragging the value of
// a numeric field up or down ("scrubbing").
//
// TDragHandlers holds the handlers that the window's mouse events call. It works on the plot
// state and the window's pointer warp tracker, and reaches the window through TDragHost for
// what only the window has: the camera and the view, the resampling and the fields' texts.
// Which plot value a field sets, and how a drag guards it, is the field's row of FieldTable;
// what the travel gives is plot/drag_travel.h.
#pragma once

#include "fields/field_table.h"
#include "input/mouse_warp.h"
#include "platform/mouse_reporting.h"
#include "plot/plot_state.h"

#include <Qt>
#include <cstdint>
#include <string>

class QWidget;

namespace morlaine {

// What the handlers need of the main window.
class TDragHost {
public:
    // Rebuilds the projection from the camera fields of the plot state.
    virtual void SetupCamera() = 0;
    // Draws the view now.
    virtual void Redraw() = 0;
    // Resamples the surface, shows its status and redraws.
    virtual void ComputeSurface() = 0;

    // The row of the numeric field the widget is; nullptr when it is none of them.
    virtual const FieldRow *FieldOf(const QWidget *widget) const = 0;
    virtual std::string FieldText(const QWidget *field) const = 0;
    virtual void SetFieldText(QWidget *field, const std::string &text) = 0;
    // Paints the field at once, so that its new text is on screen before a long resampling.
    virtual void RepaintField(QWidget *field) = 0;

protected:
    ~TDragHost() = default;
};

// Button of a drag as the plot state keeps it: 0 left, 1 right, 2 middle. False for any
// other button, which starts no drag.
bool DragButtonOf(Qt::MouseButton button, uint8_t &dragButton);

// What a drag changes: the view's camera, or the value of the numeric field pressed; None
// between drags.
enum class DragKind : uint8_t { None, View, Field };

class TDragHandlers {
public:
    TDragHandlers(PlotState &plot, TMouseWarp &pointerWarp, TDragHost &host)
        : Plot(plot), PointerWarp(pointerWarp), Host(host) {}

    // One drag's life, whatever its kind; sender is the control whose event it is: the view
    // for a View drag, a numeric field for a Field drag (the window's SetupGLMouseDown ..
    // and EditMouseDown .. handlers pass their events on here).
    //
    // A button-down's at is the press's own position in screen pixels (as the window system
    // reported the press): the drag counts its travel from there, not from where the
    // pointer is when the handler runs. Buttons other than left, right and middle are
    // ignored by the down and up handlers, and so is a field press on a widget that is no
    // numeric field. A view press keeps the camera (every value is computed from the camera
    // at button-down); a field press keeps the field's row and the value of its text
    // (ScrubStartValue).
    //
    // A move's or a release's at, when given, is the position the window system reported
    // for that event: a move or release handled late counts no motion that came after the
    // release (TMouseWarp::GetDelta). Without it the pointer's present position is read.
    //
    // A move of the drag tracked on sender follows the travel: the view turns (left), moves
    // the eye (right) or only redraws (middle); the field's value and text follow the
    // vertical travel and, with DynamicChange, the field is repainted and the surface
    // resampled. buttonHeld: whether any button is held as the move arrives. A move with
    // none held, or one that finds the capture taken from sender, ends a tracked drag as
    // the button-up would (the release was lost: the window was hidden, or another window
    // took the pointer). A field's moves drop the moves queued for it whether a drag is
    // tracked or not (a Field move's sender is always a field: only the fields' events
    // come here as Field); the view's only during its drag.
    //
    // A release ends any tracked drag; one of the release's kind first follows the travel
    // at the release's position: the view is redrawn only when that differs from where the
    // last move left it, a field's value and text are written there. A field's drag then
    // resamples once. A release with no drag tracked (a drag already ended because its
    // release was lost) does nothing.
    void MouseDown(DragKind kind, QWidget *sender, Qt::MouseButton button, TMouseWarp::Point at);
    void MouseMove(DragKind kind, QWidget *sender, bool buttonHeld = true,
                   const TMouseWarp::Point *at = nullptr);
    void MouseUp(DragKind kind, Qt::MouseButton button, const TMouseWarp::Point *at = nullptr);
    // A control's mouse event as the window received it (TMouseEvents), at its position
    // in screen pixels: a move's button is the set of buttons held.
    void Mouse(DragKind kind, MouseAction action, QWidget *sender, Qt::MouseButton button,
               TMouseWarp::Point at);

    // Ends a tracked drag as its button-up would: a field's drag resamples once more, the
    // view's does not redraw. Nothing when no drag is tracked. For a drag whose release
    // will not come (the window hidden or deactivated).
    void EndDrag();

    // Value of the field when the button went down on it, or 1.0 when its text was refused.
    double ScrubStartValue = 0.0;

private:
    // Moves that pile up while a move handler resamples or draws must not be worked off one
    // by one. Three things see to it: the toolkit merges the window system's pointer moves
    // before delivering them; moves posted within the program for the widget are dropped
    // (platform::DropQueuedPointerMoves); and, because every move reads the newest pointer
    // position and the travel is total since button-down, a stale move finds the same
    // travel as the move last handled. Such a move would compute the same values again, so
    // it is skipped when dx and dy are both unchanged. Values are always computed from the
    // state at button-down, so nothing is lost.
    struct Handled {
        bool Any = false;
        int32_t Dx = 0;
        int32_t Dy = 0;
    };

    // Keeps what a drag of kind on sender starts from; false when sender starts none.
    bool TakeStart(DragKind kind, QWidget *sender);
    // Whether the drag tracked is of kind and on sender.
    bool Tracks(DragKind kind, const QWidget *sender) const;
    // The travel at the event at (or at the pointer's present position); false when no
    // drag is tracked, or when the travel is the one last handled (a stale move).
    bool NewTravel(const TMouseWarp::Point *at, int32_t &dx, int32_t &dy);
    // The tracked drag's values from the travel: the camera, then the projection and a
    // frame; or the field's value and text.
    void Follow(int32_t dx, int32_t dy);
    // True when the drag tracked for sender has lost its release, and was ended.
    bool EndedByLostRelease(QWidget *sender, bool buttonHeld);

    PlotState &Plot;
    TMouseWarp &PointerWarp;
    TDragHost &Host;
    DragKind Kind = DragKind::None;
    const FieldRow *Row = nullptr; // the dragged field's row, from its press
    Handled Last;
};

} // namespace morlaine
