// A control's mouse events as its owner receives them: three plain callbacks, each with the
// control as sender, the button, the modifiers and the position in the control's units.
// For OnMouseMove the button is the set of buttons held (Qt::NoButton for none).
//
// A control that reports its mouse is a TMouseReporting of its widget class: its press,
// move and release handlers run the control's own handling of the event (OwnMouse), then
// the callback. While both run, the event is the one platform::EventPosition reports.
#pragma once

#include "platform/mouse_events.h"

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
    ~TMouseEvents() = default;
};

// A widget of class Base whose mouse events are reported to its owner as Sender.
template <class Base, class Sender>
class TMouseReporting : public Base, public TMouseEvents<Sender> {
public:
    using Base::Base;

protected:
    // The control's own handling of a mouse event, before its callback; none here.
    virtual void OwnMouse(MouseAction /*action*/, QMouseEvent * /*event*/) {}
    // Base's handling of the event, for an OwnMouse that keeps it.
    void BaseMouse(MouseAction action, QMouseEvent *event) {
        switch (action) {
        case MouseAction::Down:
            Base::mousePressEvent(event);
            break;
        case MouseAction::Move:
            Base::mouseMoveEvent(event);
            break;
        case MouseAction::Up:
            Base::mouseReleaseEvent(event);
            break;
        }
    }

    void mousePressEvent(QMouseEvent *event) override { Report(MouseAction::Down, event); }
    void mouseMoveEvent(QMouseEvent *event) override { Report(MouseAction::Move, event); }
    void mouseReleaseEvent(QMouseEvent *event) override { Report(MouseAction::Up, event); }

private:
    void Report(MouseAction action, QMouseEvent *event) {
        const platform::HandlingMouseEvent handling(event);
        OwnMouse(action, event);
        if (const auto &callback = this->On(action)) {
            const QPoint p = event->position().toPoint();
            callback(static_cast<Sender *>(this),
                     action == MouseAction::Move ? platform::HeldButtons(event) : event->button(),
                     event->modifiers(), p.x(), p.y());
        }
    }
};

} // namespace morlaine
