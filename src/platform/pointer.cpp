#include "platform/pointer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <X11/Xlib.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace morlaine::platform {

namespace {

bool warpsRefused = false;
bool xwaylandInjected = false;
bool xwaylandAsInjected = false;
bool cursorHidden = false;

QGuiApplication *GuiApp() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

// The program's connection to the X server, or nullptr when it runs on another window
// system (or has no application yet).
struct X11 {
    xcb_connection_t *Connection = nullptr;
    xcb_window_t Root = XCB_NONE;
};

X11 X11Server() {
    QGuiApplication *app = GuiApp();
    auto *x11 =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr)
        return {};
    return {x11->connection(), static_cast<xcb_window_t>(DefaultRootWindow(x11->display()))};
}

int32_t Round(qreal v) {
    return static_cast<int32_t>(std::floor(v + 0.5));
}

// ---- Monitors ---------------------------------------------------------------------------

// Counts the changes of the toolkit's screens: it follows the window system's notices
// (a monitor plugged in or out, a resolution changed) as they arrive, in order with the
// pointer's events.
class ScreenWatch {
public:
    uint64_t Generation() {
        QGuiApplication *app = GuiApp();
        if (app != nullptr && watched_ != app) {
            watched_ = app;
            ++generation_;
            const auto bump = [this] { ++generation_; };
            QObject::connect(app, &QGuiApplication::screenAdded, app, [this, bump](QScreen *s) {
                bump();
                Follow(s);
            });
            QObject::connect(app, &QGuiApplication::screenRemoved, app, bump);
            QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, bump);
            for (QScreen *screen : QGuiApplication::screens())
                Follow(screen);
        }
        return generation_;
    }

private:
    void Follow(QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, GuiApp(), [this] { ++generation_; });
    }

    QPointer<QGuiApplication> watched_;
    uint64_t generation_ = 0;
};

ScreenWatch screenWatch;

struct Monitors {
    std::vector<ScreenRect> Rects;
    size_t Primary = 0;
};

// The X server's monitors (RandR 1.5); none when it has no such list.
Monitors X11Monitors(const X11 &x11) {
    Monitors result;
    const xcb_query_extension_reply_t *randr =
        xcb_get_extension_data(x11.Connection, &xcb_randr_id);
    if (randr != nullptr && randr->present != 0) {
        xcb_randr_get_monitors_reply_t *reply = xcb_randr_get_monitors_reply(
            x11.Connection, xcb_randr_get_monitors(x11.Connection, x11.Root, 1), nullptr);
        if (reply != nullptr) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t &m = *it.data;
                if (m.width == 0 || m.height == 0)
                    continue;
                if (m.primary != 0)
                    result.Primary = result.Rects.size();
                result.Rects.push_back({m.x, m.y, m.width, m.height});
            }
            std::free(reply);
        }
    }
    if (result.Rects.empty()) {
        // No monitor list: the whole root window, at its present size.
        xcb_get_geometry_reply_t *root = xcb_get_geometry_reply(
            x11.Connection, xcb_get_geometry(x11.Connection, x11.Root), nullptr);
        if (root != nullptr) {
            result.Rects.push_back({0, 0, root->width, root->height});
            std::free(root);
        }
    }
    return result;
}

// A toolkit's screen in pixels: the toolkit keeps its place in pixels and scales its size.
ScreenRect PixelRectOf(const QScreen *screen) {
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return {g.left(), g.top(), Round(g.width() * ratio), Round(g.height() * ratio)};
}

// The toolkit's screens, where there is no X server to ask.
Monitors ToolkitMonitors() {
    Monitors result;
    if (GuiApp() == nullptr)
        return result;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen == primary)
            result.Primary = result.Rects.size();
        result.Rects.push_back(PixelRectOf(screen));
    }
    return result;
}

class EventRecorder;
EventRecorder *Recorder();

// The monitors, asked for again only when the screens have changed.
const Monitors &CurrentMonitors() {
    Recorder(); // from the first use of the screens on, mouse events are recorded
    static Monitors cache;
    static uint64_t taken = 0;
    static bool any = false;
    const uint64_t generation = screenWatch.Generation();
    if (!any || taken != generation) {
        const X11 x11 = X11Server();
        cache = x11.Connection != nullptr ? X11Monitors(x11) : ToolkitMonitors();
        taken = generation;
        any = true;
    }
    return cache;
}

bool Holds(const ScreenRect &r, int32_t x, int32_t y) {
    return x >= r.Left && x - r.Left < r.Width && y >= r.Top && y - r.Top < r.Height;
}

// ---- Positions --------------------------------------------------------------------------

// The toolkit's screen that holds a position of its desktop, or the primary one.
const QScreen *ToolkitScreenAt(const QPointF &global) {
    if (GuiApp() == nullptr)
        return nullptr;
    if (const QScreen *screen = QGuiApplication::screenAt(global.toPoint()))
        return screen;
    return QGuiApplication::primaryScreen();
}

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

// Whether an X server's outputs are XWayland's ("XWAYLAND0", ...).
bool OutputsOfXWayland(const X11 &x11) {
    bool xwayland = false;
    xcb_randr_get_screen_resources_current_reply_t *resources =
        xcb_randr_get_screen_resources_current_reply(
            x11.Connection, xcb_randr_get_screen_resources_current(x11.Connection, x11.Root),
            nullptr);
    if (resources == nullptr)
        return false;
    const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
    for (int i = 0; i < count && !xwayland; ++i) {
        xcb_randr_get_output_info_reply_t *info = xcb_randr_get_output_info_reply(
            x11.Connection,
            xcb_randr_get_output_info(x11.Connection, outputs[i], resources->config_timestamp),
            nullptr);
        if (info == nullptr)
            continue;
        const auto *name = xcb_randr_get_output_info_name(info);
        const int length = xcb_randr_get_output_info_name_length(info);
        static constexpr char Prefix[] = "XWAYLAND";
        xwayland = length >= static_cast<int>(sizeof Prefix - 1) &&
                   std::memcmp(name, Prefix, sizeof Prefix - 1) == 0;
        std::free(info);
    }
    std::free(resources);
    return xwayland;
}

} // namespace

bool OnXWayland() {
    if (xwaylandInjected)
        return xwaylandAsInjected;
    static xcb_connection_t *asked = nullptr;
    static bool answer = false;
    const X11 x11 = X11Server();
    if (x11.Connection == nullptr)
        return false;
    if (asked != x11.Connection) {
        const xcb_query_extension_reply_t *randr =
            xcb_get_extension_data(x11.Connection, &xcb_randr_id);
        answer = randr != nullptr && randr->present != 0 && OutputsOfXWayland(x11);
        asked = x11.Connection;
    }
    return answer;
}

void InjectXWayland(bool overridden, bool xwayland) {
    xwaylandInjected = overridden;
    xwaylandAsInjected = xwayland;
}

ScreenRect WrapArea(const QWidget *window, int32_t x, int32_t y) {
    const ScreenRect screen = ScreenAt(x, y);
    if (window == nullptr || !OnXWayland())
        return screen;
    // The window's place as the X server has it: the toolkit's may lag behind a window
    // manager's moves.
    const X11 x11 = X11Server();
    const auto topLevel = static_cast<xcb_window_t>(window->window()->internalWinId());
    if (x11.Connection == nullptr || topLevel == 0)
        return screen;
    xcb_get_geometry_reply_t *size =
        xcb_get_geometry_reply(x11.Connection, xcb_get_geometry(x11.Connection, topLevel), nullptr);
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
        x11.Connection, xcb_translate_coordinates(x11.Connection, topLevel, x11.Root, 0, 0),
        nullptr);
    const bool known = size != nullptr && place != nullptr;
    int32_t left = known ? place->dst_x : 0;
    int32_t top = known ? place->dst_y : 0;
    int32_t right = known ? left + size->width : 0;
    int32_t bottom = known ? top + size->height : 0;
    std::free(size);
    std::free(place);
    if (!known)
        return screen;
    left = std::max(left, screen.Left);
    top = std::max(top, screen.Top);
    right = std::min(right, screen.Left + screen.Width);
    bottom = std::min(bottom, screen.Top + screen.Height);
    if (right - left < 4 || bottom - top < 4)
        return screen;
    return {left, top, right - left, bottom - top};
}

ScreenSize PrimaryScreenSize() {
    const Monitors &monitors = CurrentMonitors();
    if (monitors.Rects.empty())
        return {};
    const ScreenRect &r = monitors.Rects[monitors.Primary];
    return {r.Width, r.Height};
}

ScreenRect ScreenAt(int32_t x, int32_t y) {
    const Monitors &monitors = CurrentMonitors();
    for (const ScreenRect &r : monitors.Rects) {
        if (Holds(r, x, y))
            return r;
    }
    return monitors.Rects.empty() ? ScreenRect{} : monitors.Rects[monitors.Primary];
}

uint64_t ScreensGeneration() {
    return screenWatch.Generation();
}

bool PointerState(int32_t &x, int32_t &y, bool &buttonHeld) {
    const X11 x11 = X11Server();
    if (x11.Connection != nullptr) {
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(
            x11.Connection, xcb_query_pointer(x11.Connection, x11.Root), nullptr);
        if (reply == nullptr)
            return false;
        x = reply->root_x;
        y = reply->root_y;
        constexpr uint16_t Buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                     XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
                                     XCB_KEY_BUT_MASK_BUTTON_5;
        buttonHeld = (reply->mask & Buttons) != 0;
        std::free(reply);
        return true;
    }
    if (GuiApp() == nullptr || QGuiApplication::primaryScreen() == nullptr)
        return false;
    buttonHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
    return ScreenPositionOf(QPointF(QCursor::pos()), x, y);
}

bool PointerPosition(int32_t &x, int32_t &y) {
    bool held = false;
    return PointerState(x, y, held);
}

bool ScreenPositionOf(const QPointF &global, int32_t &x, int32_t &y) {
    const QScreen *screen = ToolkitScreenAt(global);
    if (screen == nullptr)
        return false;
    // The toolkit keeps each screen's top-left corner in pixels and scales from there.
    const QPointF origin = screen->geometry().topLeft();
    const QPointF p = (global - origin) * screen->devicePixelRatio() + origin;
    x = Round(p.x());
    y = Round(p.y());
    return true;
}

bool ScreenPositionOf(const QWidget *widget, int localX, int localY, int32_t &x, int32_t &y) {
    if (widget == nullptr)
        return false;
    return ScreenPositionOf(widget->mapToGlobal(QPointF(localX, localY)), x, y);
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

void InjectRefusedPointerWarps(bool refused) {
    warpsRefused = refused;
}

void MovePointer(int32_t x, int32_t y) {
    if (warpsRefused)
        return;
    const X11 x11 = X11Server();
    if (x11.Connection != nullptr) {
        xcb_warp_pointer(x11.Connection, XCB_NONE, x11.Root, 0, 0, 0, 0, static_cast<int16_t>(x),
                         static_cast<int16_t>(y));
        xcb_flush(x11.Connection);
        return;
    }
    if (GuiApp() == nullptr)
        return;
    for (QScreen *screen : QGuiApplication::screens()) {
        const ScreenRect r = PixelRectOf(screen);
        if (Holds(r, x, y)) {
            const QPointF logical = QPointF(x - r.Left, y - r.Top) / screen->devicePixelRatio() +
                                    QPointF(r.Left, r.Top);
            QCursor::setPos(screen, logical.toPoint());
            return;
        }
    }
}

void CaptureMouse(QWidget *widget) {
    if (widget == nullptr)
        return;
    widget->grabMouse();
    if (!cursorHidden && OnXWayland()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        cursorHidden = true;
    }
}

Qt::MouseButton HeldButtons(const QMouseEvent *event) {
    return static_cast<Qt::MouseButton>(event->buttons().toInt());
}

bool HoldsMouseCapture(const QWidget *widget) {
    return widget != nullptr && QWidget::mouseGrabber() == widget;
}

void ReleaseMouseCapture() {
    if (QWidget *holder = QWidget::mouseGrabber()) {
        holder->releaseMouse();
    }
    if (cursorHidden) {
        cursorHidden = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

bool PointerHiddenForDrag() {
    return cursorHidden;
}

void DropQueuedPointerMoves(QWidget *widget) {
    if (widget != nullptr) {
        QCoreApplication::removePostedEvents(widget, QEvent::MouseMove);
    }
}

} // namespace morlaine::platform
