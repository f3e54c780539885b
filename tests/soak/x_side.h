// The X side of the soak: the shared real input (tests/support/real_input.h) and, on its
// connection, the program's windows, pings, and the two selections the soak owns for a paste.
#pragma once

#include "soak/actions.h"
#include "soak/soak.h"
#include "support/real_input.h"
#include "support/selection_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace morlaine::soak {

using morlaine::test::RealInput;

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Contains(int x, int y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
    bool operator==(const Rect &) const = default;
};

class XSide {
public:
    bool Open() {
        // The program's windows come and go while the soak looks at them; a request on a
        // window already gone fails harmlessly instead of ending the soak.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        input_ = std::make_unique<RealInput>();
        if (!input_->Ready())
            return false;
        dpy_ = input_->Connection();
        root_ = DefaultRootWindow(dpy_);
        screenW_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
        screenH_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
        pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
        protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(dpy_, "_NET_WM_PING", False);
        deleteWindow_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        // The program's answers to pings are sent to the root window.
        XSelectInput(dpy_, root_, StructureNotifyMask);
        // The selections the soak offers, held on this connection.
        owner_ = std::make_unique<morlaine::test::SelectionOwner>(dpy_);
        return true;
    }
    int ScreenW() const { return screenW_; }
    int ScreenH() const { return screenH_; }
    RealInput &Input() { return *input_; }

    // The program's viewable top-level windows (not menus or tooltips).
    std::vector<Window> TopLevels(pid_t pid) {
        std::vector<Window> out;
        for (Window w : input_->Children(root_)) {
            XWindowAttributes wa;
            if (!XGetWindowAttributes(dpy_, w, &wa) || wa.override_redirect ||
                wa.map_state != IsViewable)
                continue;
            if (PidOf(w) == pid)
                out.push_back(w);
        }
        return out;
    }

    // The main window: the program's window named "Morlaine", mapped or not.
    Window MainWindow(pid_t pid) {
        for (Window w : input_->Children(root_)) {
            if (PidOf(w) != pid)
                continue;
            char *name = nullptr;
            bool found = false;
            if (XFetchName(dpy_, w, &name) && name) {
                found = std::strcmp(name, "Morlaine") == 0;
                XFree(name);
            }
            if (found)
                return w;
        }
        return 0;
    }

    Rect Geometry(Window w) {
        Rect r;
        Window child = 0, rootRet = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(dpy_, w, &rootRet, &x, &y, &width, &height, &border, &depth))
            return r;
        XTranslateCoordinates(dpy_, w, root_, 0, 0, &r.X, &r.Y, &child);
        r.W = static_cast<int>(width);
        r.H = static_cast<int>(height);
        return r;
    }

    // A WM_PROTOCOLS message to the window, as a window manager sends one.
    void SendProtocol(Window w, Atom protocol, long data1, long data2) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(protocol);
        e.xclient.data.l[1] = data1;
        e.xclient.data.l[2] = data2;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
    }
    // A ping sent to the window; its number, for AwaitPong.
    long SendPing(Window w) {
        const long stamp = ++pingSerial_;
        SendProtocol(w, ping_, stamp, static_cast<long>(w));
        return stamp;
    }
    bool Ping(Window w, double timeoutSec) { return AwaitPong(SendPing(w), timeoutSec); }
    void CloseWindow(Window w) { SendProtocol(w, deleteWindow_, CurrentTime, 0); }

    // Waits for the answer to ping number stamp, serving the selections meanwhile; false
    // after the timeout (always, for stamp 0, which no ping has).
    bool AwaitPong(long stamp, double timeoutSec) {
        const auto end = Clock::now() + std::chrono::duration<double>(timeoutSec);
        do {
            while (XPending(dpy_)) {
                XEvent r;
                XNextEvent(dpy_, &r);
                if (r.type == ClientMessage && r.xclient.message_type == protocols_ &&
                    static_cast<Atom>(r.xclient.data.l[0]) == ping_ && r.xclient.data.l[1] == stamp)
                    return true;
                Serve(r);
            }
            Pause(2);
        } while (Clock::now() < end);
        return false;
    }
    // Lets ms milliseconds pass, serving the selections meanwhile.
    void Wait(int ms) {
        input_->Sync();
        AwaitPong(0, ms / 1000.0);
    }

    void Resize(Window w, int width, int height) {
        XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }

    // Both selections (CLIPBOARD and PRIMARY) as a paste is to find them: no owner, the
    // soak offering text, the soak offering only a PNG picture, or taken by a client that
    // has then quit (the server leaves them without an owner, as after a program's exit).
    void SetSelections(Clip clip, const std::string &text) {
        const morlaine::test::SelectionNames selections = {"PRIMARY", "CLIPBOARD"};
        // A small PNG signature and header: non-text data, never read as text.
        static const char picture[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n',
                                       0,      0,   0,   13,  'I',  'H',  'D',    'R'};
        switch (clip) {
        case Clip::Empty:
            owner_->Drop(selections);
            break;
        case Clip::Text:
            owner_->Hold(selections, {"UTF8_STRING", text});
            break;
        case Clip::Data:
            owner_->Hold(selections, {"image/png", std::string(picture, sizeof picture)});
            break;
        case Clip::Gone:
            morlaine::test::TakenByAClientThatQuit(selections);
            break;
        }
        input_->Sync();
    }

private:
    // Answers a request for a selection the soak holds.
    void Serve(const XEvent &e) { owner_->Serve(e); }

    long PidOf(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(dpy_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    std::unique_ptr<RealInput> input_;
    Display *dpy_ = nullptr;
    Window root_ = 0;
    std::unique_ptr<morlaine::test::SelectionOwner> owner_;
    int screenW_ = 0, screenH_ = 0;
    Atom pidAtom_ = 0, protocols_ = 0, ping_ = 0, deleteWindow_ = 0;
    long pingSerial_ = 0;
};

} // namespace morlaine::soak
