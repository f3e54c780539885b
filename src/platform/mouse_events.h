// A control's mouse events as its owner receives them: three plain callbacks, each with the
// control as sender, the button, the modifiers and the position in the control's units.
// For OnMouseMove the button is the set of buttons held (Qt::NoButton for none).
//
// A control that reports its mouse derives from TMouseEvents<itself> and calls Raise from
// its press, move and release handlers. While the callback (and the control's own handling
// given to Raise before it) runs, the event is the one platform::EventPosition reports.
#pragma once

#include "platform/pointer.h"

#include <QMouseEvent>
#include <Qt>

#include <cstdint>
#include <functional>

namespace morlaine {

// Which of a control's mouse events.
enum class MouseAction : uint8_t { Down, Move, Up };

template <class Sender> class TMouseEvents {
public:
    using TMouseEvent = std::function<void(Sender *sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

    TMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

    TMouseEvent &On(MouseAction action) {
        switch (action) {
        case MouseAction::Down:
            break;
        case MouseAction::Move:
            return OnMouseMove;
        case MouseAction::Up:
            return OnMouseUp;
        }
        return OnMouseDown;
    }

protected:
    // Runs own (the control's own handling of the event), then the action's callback when
    // it is set.
    template <class Own>
    void Raise(MouseAction action, Sender *sender, const QMouseEvent *event, Own &&own) {
        const platform::HandlingMouseEvent handling(event);
        own();
        if (const TMouseEvent &callback = On(action)) {
            const QPoint p = event->position().toPoint();
            callback(sender,
                     action == MouseAction::Move ? platform::HeldButtons(event) : event->button(),
                     event->modifiers(), p.x(), p.y());
        }
    }
    void Raise(MouseAction action, Sender *sender, const QMouseEvent *event) {
        Raise(action, sender, event, [] {});
    }

    ~TMouseEvents() = default;
};

} // namespace morlaine
