// Mouse drags of the main window: turning and zooming the view, and dragging the value of
// a numeric field up or down ("scrubbing").
//
// TDragHandlers holds the handlers that the window's mouse events call. It works on the plot
// state and the window's pointer warp tracker, and reaches the window through TDragHost for
// what only the window has: the camera and the view, the resampling and the fields' texts.
// Which plot value a field sets, and how a drag guards it, is the field's row of FieldTable.
#pragma once

#include "fields/field_table.h"
#include "input/mouse_warp.h"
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

// The view drag's arithmetic, from the camera at the drag's start and its total travel in
// pixels (dx to the right, dy down): a left drag turns by dx / 5 and dy / 5 degrees, lowering
// the angles; a right drag moves the eye dy / 10 units away.
void TurnedFrom(double fromRotZ, double fromRotX, int32_t dx, int32_t dy, double &rotZ,
                double &rotX);
double EyeMovedFrom(double fromDist, int32_t dy);

// Button of a drag as the plot state keeps it: 0 left, 1 right, 2 middle. False for any
// other button, which starts no drag.
bool DragButtonOf(Qt::MouseButton button, uint8_t &dragButton);

class TDragHandlers {
public:
    TDragHandlers(PlotState &plot, TMouseWarp &pointerWarp, TDragHost &host)
        : Plot(plot), PointerWarp(pointerWarp), Host(host) {}

    // What the drag being tracked changes; None between drags.
    enum class DragKind : uint8_t { None, View, Field };

    // Buttons other than left, right and middle are ignored by the down and up handlers.
    // A button-down's at is the press's own position in screen pixels (as the window system
    // reported the press): the drag counts its travel from there, not from where the
    // pointer is when the handler runs.
    //
    // A move's or a release's at, when given, is the position the window system reported
    // for that event: a move or release handled late counts no motion that came after the
    // release (TMouseWarp::GetDelta). Without it the pointer's present position is read.

    // The view's mouse events. Left drag turns (5 pixels a degree), right drag moves the
    // eye (10 pixels a unit), a middle drag only redraws. Every value is computed from the
    // camera at button-down.
    void SetupGLMouseDown(QWidget *view, Qt::MouseButton button, TMouseWarp::Point at);
    // buttonHeld: whether any button is held as the move arrives. A move with none held,
    // or one that finds the capture taken from the view, ends a tracked drag as the
    // button-up would (the release was lost: the window was hidden, or another window took
    // the pointer).
    void SetupGLMouseMove(QWidget *view, bool buttonHeld = true,
                          const TMouseWarp::Point *at = nullptr);
    // Ends the drag at the release's position: the view is redrawn only when that differs
    // from where the last move left it.
    void SetupGLMouseUp(Qt::MouseButton button, const TMouseWarp::Point *at = nullptr);

    // The numeric fields' mouse events; sender is the field. Any of the three buttons
    // starts a drag from the value of the field's text (1.0 when the text is refused);
    // 1000 pixels up add the start value's magnitude (1 from a start of 0).
    void EditMouseDown(QWidget *sender, Qt::MouseButton button, TMouseWarp::Point at);
    // buttonHeld and a lost capture as for the view.
    void EditMouseMove(QWidget *sender, bool buttonHeld = true,
                       const TMouseWarp::Point *at = nullptr);
    // Ends the drag at the release's position and resamples once. A release with no drag
    // tracked (a drag already ended because its release was lost) does nothing.
    void EditMouseUp(Qt::MouseButton button, const TMouseWarp::Point *at = nullptr);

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

    // Starts tracking a drag of the given kind on window, counted from the press at at.
    void BeginDrag(QWidget *window, DragKind kind, const FieldRow *row, TMouseWarp::Point at);
    // The travel at the event at (or at the pointer's present position); false when no
    // drag is tracked, or when the travel is the one last handled (a stale move).
    bool NewTravel(const TMouseWarp::Point *at, int32_t &dx, int32_t &dy);
    // The camera from the travel, then the projection and a frame.
    void TurnView(int32_t dx, int32_t dy);
    // The dragged field's value and text from the vertical travel.
    void ScrubTo(QWidget *field, const FieldRow &row, int32_t dy);
    // The field row of the drag tracked on window, or nullptr when window tracks none, or
    // tracks the view.
    const FieldRow *FieldDraggedBy(const QWidget *window) const;
    // True when the drag tracked for window has lost its release, and was ended.
    bool EndedByLostRelease(QWidget *window, bool buttonHeld);

    PlotState &Plot;
    TMouseWarp &PointerWarp;
    TDragHost &Host;
    DragKind Kind = DragKind::None;
    const FieldRow *Row = nullptr; // the dragged field's row, for a field drag
    Handled Last;
};

} // namespace morlaine
