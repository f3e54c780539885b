#include "platform/mouse_events.h"

#include "platform/display_link.h"
#include "platform/pointer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace morlaine::platform {

using namespace detail;

namespace {

// The pointer events of the X server as they come in, before the toolkit turns them into
// its own, by their time: the toolkit's events carry that time, and a position in its
// scaled units rounded to whole units, which is up to half a unit off at a scale that is
// not whole. A toolkit event is matched back to the server's exact pixel by time.
class X11PointerEvents final : public QAbstractNativeEventFilter {
public:
    // Press 4, release 5, motion 6: the core protocol's and the input extension's numbers.
    struct Event {
        uint32_t Time = 0;
        uint8_t Type = 0;
        int32_t X = 0;
        int32_t Y = 0;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: {
            // Core events share the layout of a button press.
            const auto *core = static_cast<const xcb_button_press_event_t *>(message);
            Note(core->time, event->response_type & 0x7f, core->root_x, core->root_y);
            break;
        }
        case XCB_GE_GENERIC: {
            // An input extension (XI2) device event: press 4, release 5, motion 6, with its
            // time at byte 12 and the root position, in 16.16 fixed point, at 32 of the
            // server's event: 36 here, since xcb keeps the full sequence number at 32.
            const auto *bytes = static_cast<const uint8_t *>(message);
            uint16_t type = 0;
            std::memcpy(&type, bytes + 8, sizeof type);
            if (bytes[1] != InputOpcode() || type < 4 || type > 6)
                break;
            uint32_t time = 0;
            int32_t x = 0;
            int32_t y = 0;
            std::memcpy(&time, bytes + 12, sizeof time);
            std::memcpy(&x, bytes + 36, sizeof x);
            std::memcpy(&y, bytes + 40, sizeof y);
            Note(time, static_cast<uint8_t>(type), Round(x / 65536.0), Round(y / 65536.0));
            break;
        }
        default:
            break;
        }
        return false;
    }

    // The server's pixel of the event of that type and time nearest to approximate, when
    // it lies within slack of it on each axis.
    bool Exact(uint32_t time, uint8_t type, int32_t &x, int32_t &y, int32_t slack) const {
        bool found = false;
        int32_t best = 2 * slack + 1;
        for (const Event &e : events_) {
            const int32_t distance = std::abs(e.X - x) + std::abs(e.Y - y);
            if (e.Time == time && e.Type == type && std::abs(e.X - x) <= slack &&
                std::abs(e.Y - y) <= slack && distance < best) {
                best = distance;
                x = e.X;
                y = e.Y;
                found = true;
            }
        }
        return found;
    }

private:
    void Note(uint32_t time, uint8_t type, int32_t x, int32_t y) {
        events_[next_] = {time, type, x, y};
        next_ = (next_ + 1) % events_.size();
    }
    uint8_t InputOpcode() {
        if (!opcodeKnown_) {
            opcodeKnown_ = true;
            const X11 x11 = X11Server();
            if (x11.Connection != nullptr) {
                static constexpr char Name[] = "XInputExtension";
                xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
                    x11.Connection, xcb_query_extension(x11.Connection, sizeof Name - 1, Name),
                    nullptr);
                if (reply != nullptr) {
                    opcode_ = reply->present != 0 ? reply->major_opcode : 0;
                    std::free(reply);
                }
            }
        }
        return opcode_;
    }

    std::array<Event, 256> events_{};
    size_t next_ = 0;
    bool opcodeKnown_ = false;
    uint8_t opcode_ = 0;
};

// The X server's pointer events, and the mouse events whose handlers are running, the
// innermost last (a handler may run a nested event loop that handles others).
class EventRecorder final : public QObject {
public:
    struct Handled {
        bool Known = false;
        int32_t X = 0;
        int32_t Y = 0;
    };
    X11PointerEvents Server;
    Handled Current;

    // The exact pixel of a mouse event: its position mapped, matched back to the server's
    // own by the event's time.
    Handled PixelOf(const QMouseEvent *mouse) const {
        Handled h;
        const QPointF global = mouse->globalPosition();
        if (ScreenPositionOf(global, h.X, h.Y)) {
            h.Known = true;
            // Rounded to whole scaled units: up to half a unit off, in pixels; exact at 1.
            const QScreen *screen = ToolkitScreenAt(global);
            const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
            const auto slack = static_cast<int32_t>(ratio > 1.0 ? std::ceil(ratio / 2) : 0);
            const uint8_t type = mouse->type() == QEvent::MouseMove            ? 6
                                 : mouse->type() == QEvent::MouseButtonRelease ? 5
                                                                               : 4;
            Server.Exact(static_cast<uint32_t>(mouse->timestamp()), type, h.X, h.Y, slack);
        }
        return h;
    }
};

EventRecorder *Recorder() {
    static QPointer<EventRecorder> recorder;
    QCoreApplication *app = QCoreApplication::instance();
    if (recorder == nullptr && app != nullptr) {
        recorder = new EventRecorder;
        recorder->setParent(app);
        app->installNativeEventFilter(&recorder->Server);
    }
    return recorder;
}

} // namespace

void detail::RecordMouseEvents() {
    Recorder();
}

bool EventPosition(int32_t &x, int32_t &y) {
    const EventRecorder *recorder = Recorder();
    if (recorder == nullptr || !recorder->Current.Known)
        return false;
    x = recorder->Current.X;
    y = recorder->Current.Y;
    return true;
}

HandlingMouseEvent::HandlingMouseEvent(const QMouseEvent *event) {
    EventRecorder *recorder = Recorder();
    if (recorder == nullptr || event == nullptr)
        return;
    outer_ = {recorder->Current.Known, recorder->Current.X, recorder->Current.Y};
    const EventRecorder::Handled h = recorder->PixelOf(event);
    recorder->Current = h;
    active_ = true;
}

HandlingMouseEvent::~HandlingMouseEvent() {
    EventRecorder *recorder = Recorder();
    if (recorder != nullptr && active_)
        recorder->Current = {outer_.Known, outer_.X, outer_.Y};
}

Qt::MouseButton HeldButtons(const QMouseEvent *event) {
    return static_cast<Qt::MouseButton>(event->buttons().toInt());
}

} // namespace morlaine::platform
