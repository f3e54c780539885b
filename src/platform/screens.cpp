/*
 * Answers questions about screens from one held list of monitor rectangles in pixels.
 * CurrentMonitors fills the list from RandR, the root window or the toolkit, and asks again only
 * when the generation counter has moved since. AskMonitors and TakeMonitors let a caller send a
 * monitors request along with another one and replace the list as soon as the answer differs,
 * ahead of the toolkit's notice. Injected screens bypass the held list altogether. The state is
 * file-level and has no locking, so the calls belong on one thread.
 */
#include "platform/screens.h"

#include "platform/display_link.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace morlaine::platform {

using namespace detail;

namespace {

bool xwaylandInjected = false;
bool xwaylandAsInjected = false;

// Counts the changes of the toolkit's screens: it follows the window system's notices
// (a monitor plugged in or out, a resolution changed) as they arrive, in order with the
// pointer's events.
class ScreenWatch {
public:
    // Watching starts at the first call that finds an application, and starts again if that one is
    // destroyed and another made, since the QPointer then no longer matches. Starting counts as a
    // change itself, so a list taken before the application existed is asked for again. With no
    // application the last count is returned.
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

    // A change the X server's own answer shows, ahead of the toolkit's notice.
    void Changed() {
        // Starts the watching if needed, so that its own increment happens here and not at a later
        // call, which would make a list just taken look out of date.
        Generation();
        ++generation_;
    }

private:
    void Follow(QScreen *screen) {
        // The application is the connection's context, so the connection ends with the screen or
        // the application, whichever goes first.
        QObject::connect(screen, &QScreen::geometryChanged, GuiApp(), [this] { ++generation_; });
    }

    QPointer<QGuiApplication> watched_;
    uint64_t generation_ = 0;
};

ScreenWatch screenWatch;

struct Monitors {
    std::vector<ScreenRect> Rects;
    // Index into Rects, 0 when no monitor is marked primary. Rects may be empty, so check that
    // before using it.
    size_t Primary = 0;
};

// The monitors of an answer to a RandR 1.5 monitors request, in its order.
template <class Each> void EachMonitorOf(const xcb_randr_get_monitors_reply_t *reply, Each each) {
    // Monitors of zero width or height are skipped here for both MonitorsOf and SameMonitors, so
    // their indexes count the same entries.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t &m = *it.data;
        if (m.width != 0 && m.height != 0)
            each(ScreenRect{m.x, m.y, m.width, m.height}, m.primary != 0);
    }
}

Monitors MonitorsOf(const xcb_randr_get_monitors_reply_t *reply) {
    Monitors result;
    EachMonitorOf(reply, [&](const ScreenRect &r, bool primary) {
        if (primary)
            result.Primary = result.Rects.size();
        result.Rects.push_back(r);
    });
    return result;
}

// Whether the answer lists the monitors held, in the same order, the same one primary.
bool SameMonitors(const xcb_randr_get_monitors_reply_t *reply, const Monitors &held) {
    size_t n = 0;
    size_t primaryAt = 0;
    bool same = true;
    EachMonitorOf(reply, [&](const ScreenRect &r, bool primary) {
        // The test of n comes before the indexing and guards it: with two monitors held, a third
        // in the answer has n = 2 and ends the comparison as different. An answer with only one
        // passes every test here, and is caught by the count at the end.
        same = same && n < held.Rects.size() && held.Rects[n].Left == r.Left &&
               held.Rects[n].Top == r.Top && held.Rects[n].Width == r.Width &&
               held.Rects[n].Height == r.Height;
        primaryAt = primary ? n : primaryAt;
        ++n;
    });
    return same && n == held.Rects.size() && primaryAt == held.Primary;
}

bool HasRandR(const X11 &x11) {
    // xcb caches this reply and owns it, so it must not be freed, unlike the other replies here.
    const xcb_query_extension_reply_t *randr =
        xcb_get_extension_data(x11.Connection, &xcb_randr_id);
    return randr != nullptr && randr->present != 0;
}

// The X server's monitors (RandR 1.5); none when it has no such list.
Monitors X11Monitors(const X11 &x11) {
    Monitors result;
    if (HasRandR(x11)) {
        // The last argument, 1, asks for active monitors only. AskMonitors passes the same, so
        // that its answer can be compared with this list.
        xcb_randr_get_monitors_reply_t *reply = xcb_randr_get_monitors_reply(
            x11.Connection, xcb_randr_get_monitors(x11.Connection, x11.Root, 1), nullptr);
        if (reply != nullptr) {
            result = MonitorsOf(reply);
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

// The monitors held, asked for again only when the screens have changed.
struct HeldMonitors {
    Monitors Held;
    uint64_t Taken = 0;
    // False until the first fill. Taken alone cannot tell, because the generation is also 0 while
    // there has been no application.
    bool Any = false;
};
HeldMonitors held;
bool screensInjected = false;
Monitors injectedScreens;

// The reference is to shared state: a later refresh or TakeMonitors changes what it shows, so copy
// what must last.
const Monitors &CurrentMonitors() {
    RecordMouseEvents(); // from the first use of the screens on, mouse events are recorded
    if (screensInjected)
        return injectedScreens;
    const uint64_t generation = screenWatch.Generation();
    if (!held.Any || held.Taken != generation) {
        const X11 x11 = X11Server();
        held.Held = x11.Connection != nullptr ? X11Monitors(x11) : ToolkitMonitors();
        held.Taken = generation;
        held.Any = true;
    }
    return held.Held;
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
    // The outputs lie inside the resources reply, which therefore has to live until the loop is
    // done.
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
        // The name has a length and no terminating zero, so the length is tested before the bytes
        // are compared. "XWAYLAND0" has 9 characters against the prefix's 8, and matches.
        xwayland = length >= static_cast<int>(sizeof Prefix - 1) &&
                   std::memcmp(name, Prefix, sizeof Prefix - 1) == 0;
        std::free(info);
    }
    std::free(resources);
    return xwayland;
}

} // namespace

// Sends the request without waiting. A result with Sent set must go to TakeMonitors on the same
// connection, which collects and frees the reply; an empty one makes TakeMonitors do nothing.
MonitorsAsked detail::AskMonitors(const X11 &x11) {
    if (x11.Connection == nullptr || screensInjected || !HasRandR(x11))
        return {};
    CurrentMonitors(); // held before the answer is compared with them
    return {true, xcb_randr_get_monitors(x11.Connection, x11.Root, 1)};
}

void detail::TakeMonitors(const X11 &x11, MonitorsAsked asked) {
    if (!asked.Sent)
        return;
    xcb_randr_get_monitors_reply_t *reply =
        xcb_randr_get_monitors_reply(x11.Connection, asked.Cookie, nullptr);
    if (reply == nullptr)
        return;
    if (!SameMonitors(reply, held.Held)) {
        Monitors now = MonitorsOf(reply);
        // An answer with no monitors leaves the held list alone, which may be the root window's
        // rectangle taken for lack of any.
        if (!now.Rects.empty()) {
            // The count moves first and is then stored with the new list: from 5 it goes to 6, and
            // Taken becomes 6, so users of ScreensGeneration see a change while CurrentMonitors
            // does not ask again.
            screenWatch.Changed();
            held.Held = std::move(now);
            held.Taken = screenWatch.Generation();
        }
    }
    std::free(reply);
}

bool OnXWayland() {
    if (xwaylandInjected)
        return xwaylandAsInjected;
    static xcb_connection_t *asked = nullptr;
    static bool answer = false;
    const X11 x11 = X11Server();
    if (x11.Connection == nullptr)
        return false;
    // The outputs are queried once for each new connection, since that takes a round trip per
    // output. Having no connection is not remembered as an answer.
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

// Gives the whole screen at (x, y), or on XWayland only the part of it that the window's top level
// covers. Each failure on the way falls back to the whole screen.
ScreenRect WrapArea(const QWidget *window, int32_t x, int32_t y) {
    const ScreenRect screen = ScreenAt(x, y);
    if (window == nullptr || !OnXWayland())
        return screen;
    // The window's place as the X server has it: the toolkit's may lag behind a window
    // manager's moves.
    const X11 x11 = X11Server();
    // internalWinId does not create a native window as winId would; it gives 0 when there is none
    // yet.
    const auto topLevel = static_cast<xcb_window_t>(window->window()->internalWinId());
    if (x11.Connection == nullptr || topLevel == 0)
        return screen;
    xcb_get_geometry_reply_t *size =
        xcb_get_geometry_reply(x11.Connection, xcb_get_geometry(x11.Connection, topLevel), nullptr);
    // A window's geometry is relative to its parent, which may be a window manager's frame, so its
    // corner is translated to the root and only the size is taken from the geometry.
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
    // On a 1920 by 1080 screen at (0, 0), a 400 by 300 window at (1800, 100) has its right edge
    // cut from 2200 to 1920, which leaves {1800, 100, 120, 300}.
    left = std::max(left, screen.Left);
    top = std::max(top, screen.Top);
    right = std::min(right, screen.Left + screen.Width);
    bottom = std::min(bottom, screen.Top + screen.Height);
    // Also catches a window that lies off this screen, where the differences are zero or negative.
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

// Where monitors overlap, the first in the list wins. A position on none gives the primary, and an
// empty list an empty rectangle.
ScreenRect ScreenAt(int32_t x, int32_t y) {
    const Monitors &monitors = CurrentMonitors();
    for (const ScreenRect &r : monitors.Rects) {
        if (Holds(r, x, y))
            return r;
    }
    return monitors.Rects.empty() ? ScreenRect{} : monitors.Rects[monitors.Primary];
}

bool IsOnAScreen(int32_t x, int32_t y) {
    const Monitors &monitors = CurrentMonitors();
    return std::any_of(monitors.Rects.begin(), monitors.Rects.end(),
                       [x, y](const ScreenRect &r) { return Holds(r, x, y); });
}

void InjectScreens(bool overridden, std::initializer_list<ScreenRect> monitors) {
    screensInjected = overridden;
    injectedScreens = {std::vector<ScreenRect>(monitors), 0};
    // The held list is not kept up while screens are injected; moving the count makes it be asked
    // for again once the injection ends.
    screenWatch.Changed();
}

uint64_t ScreensGeneration() {
    return screenWatch.Generation();
}

} // namespace morlaine::platform
