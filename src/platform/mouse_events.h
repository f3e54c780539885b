// The exact positions of mouse events, in the screens' pixels (see screens.h), and the
// buttons an event carries.
#pragma once

#include <Qt>

#include <cstdint>

class QMouseEvent;

namespace morlaine::platform {

// The position, in pixels, of the mouse event whose handler is running (the innermost
// HandlingMouseEvent), as the window system reported it: the press, move or release a
// handler runs for, not where the pointer has gone since. False outside such a handler.
bool EventPosition(int32_t &x, int32_t &y);

// Marks, for its lifetime, the mouse event a widget's handler is running for; whatever
// other events a nested event loop handles meanwhile, EventPosition gives this one's.
class HandlingMouseEvent {
public:
    explicit HandlingMouseEvent(const QMouseEvent *event);
    ~HandlingMouseEvent();
    HandlingMouseEvent(const HandlingMouseEvent &) = delete;
    HandlingMouseEvent &operator=(const HandlingMouseEvent &) = delete;

private:
    struct Position {
        bool Known = false;
        int32_t X = 0;
        int32_t Y = 0;
    };
    Position outer_;
    bool active_ = false;
};

// The buttons held as a mouse event arrives, as one value of the button type (a set of its
// bits; Qt::NoButton when none).
Qt::MouseButton HeldButtons(const QMouseEvent *event);

} // namespace morlaine::platform
