// The X selections (PRIMARY, CLIPBOARD) held by another client, as another program on a
// desktop holds them: text, or data of one other type only (a picture), answered to any
// client that asks; or left with no owner, or with an owner that has quit; and read by
// another client, as another program pasting reads them (ConvertSelection). Plain Xlib,
// shared by the window tests, which hold the selections from a thread of their own beside
// the program's event loop (SelectionServer), and the soak, which serves them from its own
// event loop (SelectionOwner).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Xlib's names that clash with the program's (the main window's Status()).
#undef Status

namespace morlaine::test {

// What the selections hold. Text (Type "UTF8_STRING") is offered as UTF8_STRING, STRING and
// TEXT; any other type (a MIME type such as "image/png") is offered alone.
struct SelectionContent {
    std::string Type;
    std::string Data;
};

// The selections by their names ("PRIMARY", "CLIPBOARD").
using SelectionNames = std::vector<std::string>;

// Holds the selections through a connection whose events its user reads and hands to
// Serve; the window that owns them is never shown.
class SelectionOwner {
public:
    explicit SelectionOwner(Display *display)
        : display_(display),
          window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
          targets_(XInternAtom(display, "TARGETS", False)),
          utf8_(XInternAtom(display, "UTF8_STRING", False)),
          text_(XInternAtom(display, "TEXT", False)) {}
    ~SelectionOwner() { XDestroyWindow(display_, window_); }
    SelectionOwner(const SelectionOwner &) = delete;
    SelectionOwner &operator=(const SelectionOwner &) = delete;

    // Takes the selections with the content; whether the server gave them all.
    bool Hold(const SelectionNames &selections, SelectionContent content) {
        content_ = std::move(content);
        type_ = XInternAtom(display_, content_.Type.c_str(), False);
        bool held = true;
        for (const std::string &name : selections) {
            const Atom selection = XInternAtom(display_, name.c_str(), False);
            XSetSelectionOwner(display_, selection, window_, CurrentTime);
            held = held && XGetSelectionOwner(display_, selection) == window_;
        }
        return held;
    }
    // Leaves the selections with no owner.
    void Drop(const SelectionNames &selections) {
        for (const std::string &name : selections)
            XSetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False), None,
                               CurrentTime);
        XSync(display_, False);
    }

    // Answers a request for a selection held: its TARGETS, and the content in the types
    // offered; any other target is refused. False for an event that is no such request.
    bool Serve(const XEvent &e) {
        if (e.type != SelectionRequest)
            return false;
        const XSelectionRequestEvent &req = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = req.requestor;
        reply.xselection.selection = req.selection;
        reply.xselection.target = req.target;
        reply.xselection.time = req.time;
        reply.xselection.property = None;
        const Atom property = req.property != None ? req.property : req.target;
        const bool text = type_ == utf8_;
        const auto *data = reinterpret_cast<const unsigned char *>(content_.Data.data());
        const int size = static_cast<int>(content_.Data.size());
        if (req.target == targets_) {
            std::vector<Atom> offered = {targets_, type_};
            if (text)
                offered.insert(offered.end(), {XA_STRING, text_});
            XChangeProperty(display_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered.data()),
                            static_cast<int>(offered.size()));
            reply.xselection.property = property;
        } else if (req.target == type_ ||
                   (text && (req.target == XA_STRING || req.target == text_))) {
            XChangeProperty(display_, req.requestor, property,
                            req.target == text_ ? utf8_ : req.target, 8, PropModeReplace, data,
                            size);
            reply.xselection.property = property;
        }
        XSendEvent(display_, req.requestor, False, NoEventMask, &reply);
        XFlush(display_);
        return true;
    }

private:
    Display *display_;
    Window window_;
    Atom targets_, utf8_, text_;
    Atom type_ = None;
    SelectionContent content_;
};

// Leaves the selections as a client that took them and then quit does: the server gives
// them no owner.
inline void TakenByAClientThatQuit(const SelectionNames &selections) {
    if (Display *other = XOpenDisplay(nullptr)) {
        const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        for (const std::string &name : selections)
            XSetSelectionOwner(other, XInternAtom(other, name.c_str(), False), w, CurrentTime);
        XSync(other, False);
        XCloseDisplay(other);
    }
}

// Holds the selections from a connection and a thread of its own, answering requests while
// the program's event loop runs in the same process, until it is destroyed: then its
// connection closes and the selections have no owner, as when a program quits.
class SelectionServer {
public:
    SelectionServer(SelectionNames selections, SelectionContent content) {
        std::promise<bool> held;
        std::future<bool> ready = held.get_future();
        thread_ = std::thread([this, selections = std::move(selections),
                               content = std::move(content), held = std::move(held)]() mutable {
            Display *display = XOpenDisplay(nullptr);
            if (display == nullptr) {
                held.set_value(false);
                return;
            }
            {
                SelectionOwner owner(display);
                held.set_value(owner.Hold(selections, std::move(content)));
                pollfd connection{ConnectionNumber(display), POLLIN, 0};
                while (!stop_) {
                    while (XPending(display) > 0) {
                        XEvent e;
                        XNextEvent(display, &e);
                        owner.Serve(e);
                    }
                    poll(&connection, 1, 10);
                }
            }
            XCloseDisplay(display);
        });
        holding_ = ready.get();
    }
    ~SelectionServer() {
        stop_ = true;
        thread_.join();
    }
    SelectionServer(const SelectionServer &) = delete;
    SelectionServer &operator=(const SelectionServer &) = delete;

    // Whether it took every selection asked for.
    bool Holding() const { return holding_; }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
    bool holding_ = false;
};

// Asks the owner of a selection for its content in a type, on a connection of its own, and
// waits at most ms milliseconds for the answer: the content, or nothing when the selection
// has no owner, the owner refuses the type or does not answer in time. A content sent in
// parts (INCR) counts as no answer: the programs under test send the sizes the tests use
// whole.
inline std::optional<std::string> ConvertSelection(const std::string &selection,
                                                   const std::string &type, int ms) {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return std::nullopt;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display, "MORLAINE_SELECTION", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XConvertSelection(display, XInternAtom(display, selection.c_str(), False),
                      XInternAtom(display, type.c_str(), False), property, window, CurrentTime);
    XFlush(display);
    std::optional<std::string> content;
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!answered && std::chrono::steady_clock::now() < end) {
        while (!answered && XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != SelectionNotify || e.xselection.requestor != window)
                continue;
            answered = true;
            if (e.xselection.property == None)
                break;
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, window, property, 0, 1L << 28, True, AnyPropertyType,
                                   &actual, &format, &count, &after, &data) == Success &&
                actual != incr && format == 8 && after == 0)
                content.emplace(reinterpret_cast<const char *>(data), count);
            if (data != nullptr)
                XFree(data);
        }
        if (!answered)
            poll(&connection, 1, 10);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return content;
}

} // namespace morlaine::test
