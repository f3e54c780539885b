// morlaine-soak: a seeded storm of real X input (XTest) against the running program.
//
//   morlaine-soak [options] -- PROGRAM [ARGS...]
//     --seconds N       run for N seconds of actions (default 60)
//     --seed S          the random seed (default: MORLAINE_SOAK_SEED, else from the
//                       clock); printed at the start
//     --actions K       stop after K actions (with --seed: replays the first K of a run)
//     --replay FILE     perform the action lines ("A ...") of an earlier log, in order
//     --log FILE        where every action is written (default morlaine-soak-SEED.log)
//     --rss-growth-mb M the steady growth of the resident set after warm-up that counts
//                       as a leak (default 40)
//     --stderr FILE     where the program's standard error goes (default LOG.stderr)
//     --start-seconds N how long the window may take to show and answer (default 60)
//
// It starts the program, finds its main window ("Morlaine") and, one action at a time,
// clicks, drags with every button (across the screen edges too), presses twice quickly,
// types into the formula box and the fields (garbage included), toggles the toolbar,
// fits z, opens and closes About, resizes the window, and hides it in the middle of a
// drag. Every action is logged before it is sent, with the seed and its number, in a
// form --replay reads back.
//
// After each action the program must answer a _NET_WM_PING: the window system delivers
// the ping after the input sent before it, so an answer means every event so far was
// handled. No answer within 5 s while the program uses no processor time is a hang; so
// is no answer within 120 s while it works. The run fails on a crash or any other exit, a sanitizer
// report on the program's standard error, a ping left unanswered, memory (resident set)
// that keeps growing after the warm-up, or an exit code other than 0 after the window
// is closed at the end. Exit status: 0 passed, 1 a finding, 2 a usage or set-up error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the program may work on one action without answering a ping.
constexpr double kBusyLimit = 120;

// ---------------------------------------------------------------------------------------
// Options

struct Options {
    double Seconds = 60;
    uint64_t Seed = 0;
    bool SeedGiven = false;
    long MaxActions = -1;
    std::string ReplayFile;
    std::string LogFile;
    std::string StderrFile;
    double RssGrowthMb = 40;
    double StartSeconds = 60;
    std::vector<std::string> Program;
};

[[noreturn]] void Usage(const char *why) {
    std::fprintf(stderr,
                 "morlaine-soak: %s\nusage: morlaine-soak [--seconds N] [--seed S] "
                 "[--actions K] [--replay FILE] [--log FILE] [--stderr FILE] "
                 "[--start-seconds N] [--rss-growth-mb M] -- PROGRAM [ARGS...]\n",
                 why);
    std::exit(2);
}

Options ParseOptions(int argc, char **argv) {
    Options o;
    int i = 1;
    const auto value = [&](const char *name) -> std::string {
        if (i + 1 >= argc)
            Usage((std::string(name) + " needs a value").c_str());
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            for (++i; i < argc; ++i)
                o.Program.emplace_back(argv[i]);
            break;
        }
        if (a == "--seconds")
            o.Seconds = std::stod(value("--seconds"));
        else if (a == "--seed")
            o.Seed = std::stoull(value("--seed")), o.SeedGiven = true;
        else if (a == "--actions")
            o.MaxActions = std::stol(value("--actions"));
        else if (a == "--replay")
            o.ReplayFile = value("--replay");
        else if (a == "--log")
            o.LogFile = value("--log");
        else if (a == "--stderr")
            o.StderrFile = value("--stderr");
        else if (a == "--start-seconds")
            o.StartSeconds = std::stod(value("--start-seconds"));
        else if (a == "--rss-growth-mb")
            o.RssGrowthMb = std::stod(value("--rss-growth-mb"));
        else
            Usage(("unknown option " + a).c_str());
    }
    if (o.Program.empty())
        Usage("no program given");
    if (!o.SeedGiven && std::getenv("MORLAINE_SOAK_SEED"))
        o.Seed = std::stoull(std::getenv("MORLAINE_SOAK_SEED")), o.SeedGiven = true;
    if (!o.SeedGiven)
        o.Seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count()) % 1000000007u;
    if (o.LogFile.empty())
        o.LogFile = "morlaine-soak-" + std::to_string(o.Seed) + ".log";
    if (o.StderrFile.empty())
        o.StderrFile = o.LogFile + ".stderr";
    return o;
}

// ---------------------------------------------------------------------------------------
// Actions: what is logged and replayed. Coordinates are absolute screen pixels; the
// pointer may be asked to go past the screen's edges (the server keeps it inside).

enum class Kind {
    Click,       // b x y
    Drag,        // b x y dx dy steps gap_ms relative
    TwicePress,  // b x y dx dy: a click, then at once a press and a drag
    Type,        // x y text: click there, select all, type text (hex in the log)
    Key,         // keysym [shift]
    Resize,      // w h
    HideInDrag,  // b x y dx dy: press, move, unmap the window, release, map, hover
    CloseDialog, // close every other top-level window of the program
    MenuAbout,   // x y: open the Help menu there, then its item by the keyboard
};

struct Action {
    Kind K = Kind::Click;
    int B = 1, X = 0, Y = 0, Dx = 0, Dy = 0, Steps = 1, GapMs = 0, RelativeMoves = 0;
    int W = 0, H = 0, Shift = 0;
    std::string Text;  // for Type
    std::string Sym;   // for Key
    std::string Label; // what was aimed at, for the reader of the log
};

std::string Hex(const std::string &s) {
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string &h) {
    std::string out;
    if (h == "-")
        return out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

std::string Printable(const std::string &s) {
    std::string out;
    for (unsigned char c : s)
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

std::string Format(const Action &a) {
    std::ostringstream o;
    switch (a.K) {
    case Kind::Click:
        o << "click " << a.B << ' ' << a.X << ' ' << a.Y;
        break;
    case Kind::Drag:
        o << "drag " << a.B << ' ' << a.X << ' ' << a.Y << ' ' << a.Dx << ' ' << a.Dy << ' '
          << a.Steps << ' ' << a.GapMs << ' ' << a.RelativeMoves;
        break;
    case Kind::TwicePress:
        o << "twice " << a.B << ' ' << a.X << ' ' << a.Y << ' ' << a.Dx << ' ' << a.Dy;
        break;
    case Kind::Type:
        o << "type " << a.X << ' ' << a.Y << ' ' << Hex(a.Text);
        break;
    case Kind::Key:
        o << "key " << a.Sym << ' ' << a.Shift;
        break;
    case Kind::Resize:
        o << "resize " << a.W << ' ' << a.H;
        break;
    case Kind::HideInDrag:
        o << "hide-in-drag " << a.B << ' ' << a.X << ' ' << a.Y << ' ' << a.Dx << ' ' << a.Dy;
        break;
    case Kind::CloseDialog:
        o << "close-dialog";
        break;
    case Kind::MenuAbout:
        o << "menu-about " << a.X << ' ' << a.Y;
        break;
    }
    return o.str();
}

std::optional<Action> Parse(const std::string &line) {
    // "A <n> <kind> <args...> [# comment]"
    std::istringstream in(line.substr(0, line.find('#')));
    std::string tag, kind;
    long n = 0;
    if (!(in >> tag >> n >> kind) || tag != "A")
        return std::nullopt;
    Action a;
    if (kind == "click") {
        a.K = Kind::Click;
        in >> a.B >> a.X >> a.Y;
    } else if (kind == "drag") {
        a.K = Kind::Drag;
        in >> a.B >> a.X >> a.Y >> a.Dx >> a.Dy >> a.Steps >> a.GapMs >> a.RelativeMoves;
    } else if (kind == "twice") {
        a.K = Kind::TwicePress;
        in >> a.B >> a.X >> a.Y >> a.Dx >> a.Dy;
    } else if (kind == "type") {
        a.K = Kind::Type;
        std::string h;
        in >> a.X >> a.Y >> h;
        a.Text = Unhex(h);
    } else if (kind == "key") {
        a.K = Kind::Key;
        in >> a.Sym >> a.Shift;
    } else if (kind == "resize") {
        a.K = Kind::Resize;
        in >> a.W >> a.H;
    } else if (kind == "hide-in-drag") {
        a.K = Kind::HideInDrag;
        in >> a.B >> a.X >> a.Y >> a.Dx >> a.Dy;
    } else if (kind == "close-dialog") {
        a.K = Kind::CloseDialog;
    } else if (kind == "menu-about") {
        a.K = Kind::MenuAbout;
        in >> a.X >> a.Y;
    } else {
        return std::nullopt;
    }
    if (in.fail())
        return std::nullopt;
    return a;
}

// ---------------------------------------------------------------------------------------
// The X side

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;
};

class XSide {
public:
    bool Open() {
        // The program's windows come and go while the soak looks at them; a request on a
        // window already gone fails harmlessly instead of ending the soak.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            return false;
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor))
            return false;
        root_ = DefaultRootWindow(dpy_);
        screenW_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
        screenH_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
        pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
        protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(dpy_, "_NET_WM_PING", False);
        deleteWindow_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        // The program's answers to pings are sent to the root window.
        XSelectInput(dpy_, root_, StructureNotifyMask);
        return true;
    }
    ~XSide() {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    int ScreenW() const { return screenW_; }
    int ScreenH() const { return screenH_; }

    // The program's viewable top-level windows (not menus or tooltips).
    std::vector<Window> TopLevels(pid_t pid) {
        std::vector<Window> out;
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n))
            return out;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes wa;
            if (!XGetWindowAttributes(dpy_, children[i], &wa) || wa.override_redirect ||
                wa.map_state != IsViewable)
                continue;
            if (PidOf(children[i]) == pid)
                out.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return out;
    }

    // The main window: the program's window named "Morlaine", mapped or not.
    Window MainWindow(pid_t pid) {
        Window found = 0;
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n))
            return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            if (PidOf(children[i]) != pid)
                continue;
            char *name = nullptr;
            if (XFetchName(dpy_, children[i], &name) && name) {
                if (std::strcmp(name, "Morlaine") == 0)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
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

    // Every descendant window's rectangle on screen.
    void Descendants(Window w, std::vector<Rect> &out) {
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &n))
            return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes wa;
            if (XGetWindowAttributes(dpy_, children[i], &wa) && wa.map_state == IsViewable) {
                out.push_back(Geometry(children[i]));
                Descendants(children[i], out);
            }
        }
        if (children)
            XFree(children);
    }

    // Sends a ping and waits for its answer; false after the timeout.
    bool Ping(Window w, double timeoutSec) { return AwaitPong(SendPing(w), timeoutSec); }

    // A ping sent to the window; its number, for AwaitPong.
    long SendPing(Window w) {
        const long stamp = ++pingSerial_;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(ping_);
        e.xclient.data.l[1] = stamp;
        e.xclient.data.l[2] = static_cast<long>(w);
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
        return stamp;
    }

    // Waits for the answer to ping number stamp; false after the timeout.
    bool AwaitPong(long stamp, double timeoutSec) {
        const auto end = Clock::now() + std::chrono::duration<double>(timeoutSec);
        while (Clock::now() < end) {
            while (XPending(dpy_)) {
                XEvent r;
                XNextEvent(dpy_, &r);
                if (r.type == ClientMessage && r.xclient.message_type == protocols_ &&
                    static_cast<Atom>(r.xclient.data.l[0]) == ping_ && r.xclient.data.l[1] == stamp)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    void CloseWindow(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(deleteWindow_);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    void MoveTo(int x, int y) { XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime); }
    void MoveBy(int dx, int dy) { XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime); }
    void Button(int b, bool down) {
        XTestFakeButtonEvent(dpy_, static_cast<unsigned>(b), down, CurrentTime);
    }
    void ReleaseAllButtons() {
        for (int b = 1; b <= 3; ++b)
            Button(b, false);
    }
    // One key press and release for a character or a keysym name; Shift when the keymap
    // needs it (or when asked).
    void Key(KeySym sym, bool shift) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        if (!code)
            return;
        const bool needsShift = XkbKeycodeToKeysymCompat(code, 0) != sym;
        const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
        if (shift || needsShift)
            XTestFakeKeyEvent(dpy_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        if (shift || needsShift)
            XTestFakeKeyEvent(dpy_, shiftCode, False, CurrentTime);
    }
    void KeyChord(KeySym modifier, KeySym sym) {
        const KeyCode m = XKeysymToKeycode(dpy_, modifier), k = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, k, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, k, False, CurrentTime);
        XTestFakeKeyEvent(dpy_, m, False, CurrentTime);
    }
    void Resize(Window w, int width, int height) {
        XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    void Unmap(Window w) { XUnmapWindow(dpy_, w); }
    void Map(Window w) { XMapWindow(dpy_, w); }
    void Sync() { XSync(dpy_, False); }

private:
    KeySym XkbKeycodeToKeysymCompat(KeyCode code, int index) {
        int perCode = 0;
        KeySym *syms = XGetKeyboardMapping(dpy_, code, 1, &perCode);
        KeySym s = (syms && index < perCode) ? syms[index] : NoSymbol;
        if (syms)
            XFree(syms);
        return s;
    }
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

    Display *dpy_ = nullptr;
    Window root_ = 0;
    int screenW_ = 0, screenH_ = 0;
    Atom pidAtom_ = 0, protocols_ = 0, ping_ = 0, deleteWindow_ = 0;
    long pingSerial_ = 0;
};

// ---------------------------------------------------------------------------------------
// The window's layout, found from the view's native window: the parameter panel is 200
// wide on the right of the view, the toolbar 33 high above both, the menu bar above it.

struct Layout {
    Rect Win, View;
    int PanelLeft = 0, PanelTop = 0, ToolbarTop = 0;
    bool Found = false;
};

Layout FindLayout(XSide &x, ::Window main) {
    Layout l;
    l.Win = x.Geometry(main);
    std::vector<Rect> rects;
    x.Descendants(main, rects);
    // The view: left-aligned with the window, ending 200 pixels short of its right edge.
    for (const Rect &r : rects)
        if (r.X == l.Win.X && r.X + r.W == l.Win.X + l.Win.W - 200 && r.H > 20 && r.Y > l.Win.Y &&
            (!l.Found || r.H > l.View.H)) {
            l.View = r;
            l.Found = true;
        }
    if (!l.Found)
        return l;
    l.PanelLeft = l.View.X + l.View.W;
    l.PanelTop = l.View.Y;
    l.ToolbarTop = l.View.Y - 33;
    return l;
}

// The layout for the window's present size, from the one measured at start: the menu
// bar, toolbar, status bar and panel keep their sizes, the view takes the rest. It needs
// only the window's geometry, which the server changes at once when the soak resizes it,
// so the actions drawn from a seed do not depend on how fast the program lays out.
Layout LayoutFor(const Layout &start, const Rect &win) {
    Layout l = start;
    l.Win = win;
    const int top = start.View.Y - start.Win.Y;
    const int bottom = (start.Win.Y + start.Win.H) - (start.View.Y + start.View.H);
    l.View = {win.X, win.Y + top, std::max(1, win.W - 200), std::max(1, win.H - top - bottom)};
    l.PanelLeft = l.View.X + l.View.W;
    l.PanelTop = l.View.Y;
    l.ToolbarTop = l.View.Y - 33;
    return l;
}

struct FieldSpot {
    const char *Name;
    int Left, Top;
};
constexpr FieldSpot kFields[] = {
    {"Xmin", 8, 144},       {"Xmax", 104, 144}, {"Ymin", 8, 184},   {"Ymax", 104, 184},
    {"Zmin", 8, 224},       {"Zmax", 104, 224}, {"Zscale", 8, 264}, {"XnbrSegs", 8, 304},
    {"YnbrSegs", 104, 304}, {"U", 8, 376},      {"V", 104, 376},    {"W", 8, 416},
    {"T", 104, 416},        {"A", 8, 456},      {"B", 104, 456},    {"C", 8, 496},
    {"D", 104, 496},
};

struct ButtonSpot {
    const char *Name;
    int Left; // -1: DynaChg, 29 from the toolbar's right end
};
constexpr ButtonSpot kButtons[] = {
    {"About", 4}, {"T", 40},       {"L", 64},     {"F", 96},       {"W", 120},
    {"FW", 144},  {"Method", 184}, {"ZFit", 224}, {"Dynamic", -1},
};

// ---------------------------------------------------------------------------------------
// The storm

class Storm {
public:
    Storm(uint64_t seed, int screenW, int screenH)
        : rng_(seed), screenW_(screenW), screenH_(screenH) {}

    Action Next(const Layout &l) {
        Action a;
        const int pick = Uniform(0, 99);
        if (pick < 22) { // a drag on the view, any button, sometimes past the screen edges
            a.K = Kind::Drag;
            a.B = Uniform(1, 3);
            PointIn(l.View, a);
            const bool far = Uniform(0, 4) == 0;
            a.Dx = Uniform(far ? -3000 : -300, far ? 3000 : 300);
            a.Dy = Uniform(far ? -3000 : -300, far ? 3000 : 300);
            a.Steps = Uniform(1, 40);
            a.GapMs = Uniform(0, 12);
            a.RelativeMoves = Uniform(0, 1);
            a.Label = "view";
        } else if (pick < 40) { // a drag on a field
            const FieldSpot &f = kFields[Uniform(0, std::size(kFields) - 1)];
            a.K = Kind::Drag;
            a.B = Uniform(1, 3);
            a.X = l.PanelLeft + f.Left + Uniform(2, 78);
            a.Y = l.PanelTop + f.Top + Uniform(2, 18);
            const bool far = Uniform(0, 5) == 0;
            a.Dx = Uniform(-40, 40);
            a.Dy = Uniform(far ? -2500 : -200, far ? 2500 : 200);
            a.Steps = Uniform(1, 30);
            a.GapMs = Uniform(0, 10);
            a.RelativeMoves = Uniform(0, 1);
            a.Label = f.Name;
        } else if (pick < 47) { // a quick second press that drags, on a field or the view
            a.K = Kind::TwicePress;
            a.B = Uniform(1, 3);
            if (Uniform(0, 1)) {
                const FieldSpot &f = kFields[Uniform(0, std::size(kFields) - 1)];
                a.X = l.PanelLeft + f.Left + 40;
                a.Y = l.PanelTop + f.Top + 10;
                a.Label = f.Name;
            } else {
                PointIn(l.View, a);
                a.Label = "view";
            }
            a.Dx = Uniform(-60, 60);
            a.Dy = Uniform(-120, 120);
        } else if (pick < 60) { // typing into a field
            const FieldSpot &f = kFields[Uniform(0, std::size(kFields) - 1)];
            a.K = Kind::Type;
            a.X = l.PanelLeft + f.Left + 40;
            a.Y = l.PanelTop + f.Top + 10;
            a.Text = FieldText();
            a.Label = f.Name;
        } else if (pick < 66) { // typing into the formula box
            a.K = Kind::Type;
            a.X = l.PanelLeft + 8 + Uniform(5, 180);
            a.Y = l.PanelTop + 24 + Uniform(5, 90);
            a.Text = FormulaText();
            a.Label = "formula";
        } else if (pick < 71) { // a key where the focus is: Enter moves along, Tab, Escape
            static const char *keys[] = {"Return", "Tab", "Escape", "BackSpace",
                                         "Delete", "Up",  "Down"};
            a.K = Kind::Key;
            a.Sym = keys[Uniform(0, std::size(keys) - 1)];
            a.Shift = Uniform(0, 3) == 0;
        } else if (pick < 83) { // a toolbar button (About and z-fit included)
            const ButtonSpot &b = kButtons[Uniform(0, std::size(kButtons) - 1)];
            a.K = Kind::Click;
            a.B = Uniform(0, 5) == 0 ? Uniform(2, 3) : 1;
            const int left = b.Left >= 0 ? l.Win.X + b.Left : l.Win.X + l.Win.W - 29;
            a.X = left + Uniform(3, 21);
            a.Y = l.ToolbarTop + 4 + Uniform(3, 21);
            a.Label = b.Name;
        } else if (pick < 88) { // a click anywhere below the menu bar
            a.K = Kind::Click;
            a.B = Uniform(1, 3);
            a.X = Uniform(l.Win.X, l.Win.X + l.Win.W - 1);
            a.Y = Uniform(l.ToolbarTop, l.Win.Y + l.Win.H - 1);
            a.Label = "anywhere";
        } else if (pick < 91) {
            a.K = Kind::CloseDialog;
        } else if (pick < 95) { // the window resized, sometimes to its smallest
            a.K = Kind::Resize;
            a.W = Uniform(0, 6) == 0 ? Uniform(50, 400) : Uniform(500, screenW_);
            a.H = Uniform(0, 6) == 0 ? Uniform(50, 400) : Uniform(400, screenH_);
        } else if (pick < 97) { // the window hidden in the middle of a drag
            a.K = Kind::HideInDrag;
            a.B = Uniform(1, 3);
            if (Uniform(0, 1)) {
                PointIn(l.View, a);
                a.Label = "view";
            } else {
                const FieldSpot &f = kFields[Uniform(0, std::size(kFields) - 1)];
                a.X = l.PanelLeft + f.Left + 40;
                a.Y = l.PanelTop + f.Top + 10;
                a.Label = f.Name;
            }
            a.Dx = Uniform(-80, 80);
            a.Dy = Uniform(-80, 80);
        } else { // About from the menu: Help, then its one item
            a.K = Kind::MenuAbout;
            a.X = l.Win.X + 14;
            a.Y = l.Win.Y + std::max(2, (l.ToolbarTop - l.Win.Y) / 2);
            a.Label = "Help menu";
        }
        return a;
    }

private:
    int Uniform(long lo, long hi) {
        return static_cast<int>(std::uniform_int_distribution<long>(lo, hi)(rng_));
    }
    void PointIn(const Rect &r, Action &a) {
        a.X = r.X + Uniform(0, std::max(0, r.W - 1));
        a.Y = r.Y + Uniform(0, std::max(0, r.H - 1));
    }
    std::string Garbage(int maxLen) {
        static const std::string chars = "0123456789+-.eE ,;:!?*/^()[]{}<>=_xyzuvwtabcdXYZ"
                                         "%$#@&|~'\"\\`abcdefghijklmnopqrstuvwxyz";
        std::string s;
        const int n = Uniform(0, maxLen);
        for (int i = 0; i < n; ++i)
            s += chars[static_cast<size_t>(Uniform(0, static_cast<long>(chars.size()) - 1))];
        return s;
    }
    std::string FieldText() {
        static const char *values[] = {"0",     "1",      "-1",   "1e400", "-1e400", "1e-400",
                                       "10",    "1023",   "1024", "9",     "-0",     "nan",
                                       "+Inf",  "  -Inf", "Nan",  "3.5",   "1e30",   "-1e30",
                                       "0.001", "2",      "100",  "5.5e3", "",       "  7  "};
        switch (Uniform(0, 3)) {
        case 0:
            return Garbage(12);
        default:
            return values[Uniform(0, std::size(values) - 1)];
        }
    }
    std::string FormulaText() {
        static const char *formulas[] = {
            "sin(x)*cos(y)", "x*y",         "1/0",     "sqrt(-1)", "x^y^x",  "exp(x*y)",
            "u*sin(r)",      "(((((x",      "x+",      "",         "log(x)", "theta*r",
            "atan2(y,x)",    "1e308*1e308", "a+b+c+d", "abs(x)-y", "x/y",    "tan(x*y)"};
        if (Uniform(0, 2) == 0)
            return Garbage(60);
        return formulas[Uniform(0, std::size(formulas) - 1)];
    }

    std::mt19937_64 rng_;
    int screenW_, screenH_;
};

// ---------------------------------------------------------------------------------------
// Performing an action

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Perform(XSide &x, ::Window main, const Action &a) {
    switch (a.K) {
    case Kind::Click:
        x.MoveTo(a.X, a.Y);
        x.Button(a.B, true);
        x.Button(a.B, false);
        break;
    case Kind::MenuAbout:
        x.MoveTo(a.X, a.Y);
        x.Button(1, true);
        x.Button(1, false);
        x.Sync();
        Pause(150);
        x.Key(XK_Down, false);
        x.Key(XK_Return, false);
        break;
    case Kind::Drag: {
        x.MoveTo(a.X, a.Y);
        x.Button(a.B, true);
        x.Sync();
        const int steps = std::max(1, a.Steps);
        int doneX = 0, doneY = 0;
        for (int i = 1; i <= steps; ++i) {
            const int tx = a.Dx * i / steps, ty = a.Dy * i / steps;
            if (a.RelativeMoves)
                x.MoveBy(tx - doneX, ty - doneY);
            else
                x.MoveTo(a.X + tx, a.Y + ty);
            doneX = tx, doneY = ty;
            x.Sync();
            if (a.GapMs)
                Pause(a.GapMs);
        }
        x.Button(a.B, false);
        break;
    }
    case Kind::TwicePress:
        x.MoveTo(a.X, a.Y);
        x.Button(a.B, true);
        x.Button(a.B, false);
        x.Sync();
        Pause(40);
        x.Button(a.B, true);
        for (int i = 1; i <= 10; ++i) {
            x.MoveTo(a.X + a.Dx * i / 10, a.Y + a.Dy * i / 10);
            x.Sync();
            Pause(3);
        }
        x.Button(a.B, false);
        break;
    case Kind::Type:
        x.MoveTo(a.X, a.Y);
        x.Button(1, true);
        x.Button(1, false);
        x.KeyChord(XK_Control_L, XK_a);
        for (unsigned char c : a.Text) {
            // Latin-1 keysyms are the characters themselves.
            x.Key(static_cast<KeySym>(c), false);
        }
        break;
    case Kind::Key: {
        const KeySym sym = XStringToKeysym(a.Sym.c_str());
        if (sym != NoSymbol)
            x.Key(sym, a.Shift != 0);
        break;
    }
    case Kind::Resize:
        x.Resize(main, a.W, a.H);
        break;
    case Kind::HideInDrag:
        x.MoveTo(a.X, a.Y);
        x.Button(a.B, true);
        x.Sync();
        Pause(10);
        x.MoveTo(a.X + a.Dx, a.Y + a.Dy);
        x.Sync();
        Pause(20);
        x.Unmap(main);
        x.Sync();
        Pause(30);
        x.Button(a.B, false);
        x.Map(main);
        x.Sync();
        Pause(50);
        for (int i = 1; i <= 5; ++i) {
            x.MoveTo(a.X + a.Dx - 10 * i, a.Y + a.Dy - 10 * i);
            x.Sync();
            Pause(5);
        }
        break;
    case Kind::CloseDialog:
        break; // done by the caller, which knows the program's windows
    }
    x.Sync();
}

// ---------------------------------------------------------------------------------------
// The program

struct Program {
    pid_t Pid = -1;
    bool Exited = false;
    int WaitStatus = 0;

    bool Start(const std::vector<std::string> &argv, const std::string &stderrFile) {
        const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0)
            return false;
        // The argument list is made before the fork: the child only calls what is safe
        // between fork and exec.
        std::vector<char *> args;
        args.reserve(argv.size() + 1);
        for (const std::string &s : argv)
            args.push_back(const_cast<char *>(s.c_str()));
        args.push_back(nullptr);
        Pid = fork();
        if (Pid < 0)
            return false;
        if (Pid == 0) {
            // The program goes with the soak, however the soak ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(err, 1);
            dup2(err, 2);
            execvp(args[0], args.data());
            std::perror("exec");
            _exit(127);
        }
        close(err);
        return true;
    }
    // True once the program has ended (reaped).
    bool Poll() {
        if (Exited)
            return true;
        if (waitpid(Pid, &WaitStatus, WNOHANG) == Pid)
            Exited = true;
        return Exited;
    }
    bool WaitFor(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (Poll())
                return true;
            Pause(20);
        }
        return Poll();
    }
    void Kill() {
        if (!Poll()) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &WaitStatus, 0);
            Exited = true;
        }
    }
    std::string Describe() const {
        if (WIFEXITED(WaitStatus))
            return "exit code " + std::to_string(WEXITSTATUS(WaitStatus));
        if (WIFSIGNALED(WaitStatus))
            return std::string("signal ") + strsignal(WTERMSIG(WaitStatus));
        return "status " + std::to_string(WaitStatus);
    }
    // Processor time used so far (user and system), in seconds.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Fields after the command name, which is in parentheses and may hold blanks.
        const size_t close = all.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(all.substr(close + 2));
        std::string f;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14)
                utime = std::stol(f);
            if (i == 15)
                stime = std::stol(f);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Resident set in MiB, or a negative value when it cannot be read.
    double RssMb() const {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/statm");
        long size = 0, resident = -1;
        in >> size >> resident;
        return resident < 0 ? -1
                            : static_cast<double>(resident) *
                                  static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
    }
};

// Lines of the program's standard error that a sanitizer writes when it finds something.
std::vector<std::string> SanitizerLines(const std::string &file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos ||
            line.find("WARNING: AddressSanitizer") != std::string::npos ||
            line.find("SUMMARY: ") != std::string::npos)
            found.push_back(line);
    return found;
}

void PrintTail(const std::string &file, size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line))
        all.push_back(line);
    const size_t from = all.size() > lines ? all.size() - lines : 0;
    for (size_t i = from; i < all.size(); ++i)
        std::fprintf(stderr, "  | %s\n", all[i].c_str());
}

} // namespace

int main(int argc, char **argv) {
    const Options opt = ParseOptions(argc, argv);
    std::vector<Action> replay;
    if (!opt.ReplayFile.empty()) {
        std::ifstream in(opt.ReplayFile);
        if (!in)
            Usage(("cannot read " + opt.ReplayFile).c_str());
        std::string line;
        while (std::getline(in, line))
            if (auto a = Parse(line))
                replay.push_back(*a);
    }

    XSide x;
    if (!x.Open()) {
        std::fprintf(stderr, "morlaine-soak: no X display with the XTest extension\n");
        return 2;
    }
    std::ofstream log(opt.LogFile);
    log << "# morlaine-soak seed=" << opt.Seed << " seconds=" << opt.Seconds
        << " screen=" << x.ScreenW() << "x" << x.ScreenH() << '\n';
    std::printf("morlaine-soak: seed %llu, %s, log %s\n", static_cast<unsigned long long>(opt.Seed),
                opt.ReplayFile.empty() ? "random storm" : ("replaying " + opt.ReplayFile).c_str(),
                opt.LogFile.c_str());
    std::fflush(stdout);

    Program prog;
    if (!prog.Start(opt.Program, opt.StderrFile)) {
        std::fprintf(stderr, "morlaine-soak: cannot start %s\n", opt.Program[0].c_str());
        return 2;
    }

    std::vector<std::string> recent; // the last actions, shown with a finding
    std::string finding;
    const auto fail = [&](const std::string &what) {
        finding += (finding.empty() ? "" : "; ") + what;
    };
    bool answering = true;

    // The main window, shown and answering.
    ::Window main = 0;
    const auto startBy = Clock::now() + std::chrono::duration<double>(opt.StartSeconds);
    while (!main && Clock::now() < startBy && !prog.Poll()) {
        main = x.MainWindow(prog.Pid);
        if (main && x.TopLevels(prog.Pid).empty())
            main = 0; // not mapped yet
        if (!main)
            Pause(50);
    }
    Layout layout;
    if (!main) {
        fail(prog.Poll() ? "the program ended before its window showed (" + prog.Describe() + ")"
                         : "no main window within the start-up time");
    } else if (!x.Ping(main, opt.StartSeconds)) {
        fail("the main window does not answer after start-up");
    } else {
        layout = FindLayout(x, main);
        if (!layout.Found)
            fail("the view's native window was not found in the main window");
    }
    const Layout start = layout;

    Storm storm(opt.Seed, x.ScreenW(), x.ScreenH());
    std::vector<std::pair<double, double>> rss; // (seconds, MiB)
    const auto t0 = Clock::now();
    const auto elapsed = [&t0] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    double lastRss = -1;
    long n = 0;
    while (finding.empty()) {
        if (!replay.empty() ? n >= static_cast<long>(replay.size()) : elapsed() >= opt.Seconds)
            break;
        if (opt.MaxActions >= 0 && n >= opt.MaxActions)
            break;
        // The layout follows the window's size.
        const Layout now = LayoutFor(start, x.Geometry(main));
        if (now.View.W != layout.View.W || now.View.H != layout.View.H || n == 0)
            log << "# layout: window " << now.Win.W << 'x' << now.Win.H << '+' << now.Win.X << '+'
                << now.Win.Y << ", view " << now.View.W << 'x' << now.View.H << '+' << now.View.X
                << '+' << now.View.Y << ", toolbar top " << now.ToolbarTop << '\n';
        layout = now;
        const Action a = replay.empty() ? storm.Next(layout) : replay[static_cast<size_t>(n)];
        std::ostringstream line;
        line << "A " << n << ' ' << Format(a) << "  # seed=" << opt.Seed
             << " t=" << static_cast<long>(elapsed() * 1000) << "ms";
        if (!a.Label.empty())
            line << " on " << a.Label;
        if (a.K == Kind::Type)
            line << " text \"" << Printable(a.Text) << '"';
        log << line.str() << '\n';
        log.flush();
        recent.push_back(line.str());
        if (recent.size() > 25)
            recent.erase(recent.begin());

        if (a.K == Kind::CloseDialog) {
            for (::Window w : x.TopLevels(prog.Pid))
                if (w != main)
                    x.CloseWindow(w);
        } else {
            Perform(x, main, a);
        }
        x.ReleaseAllButtons();
        ++n;

        if (prog.Poll()) {
            fail("the program ended during the storm (" + prog.Describe() + ")");
            break;
        }
        // The program runs everything on one thread, so a long resampling (a grid of
        // 1023 x 1023 on a sanitizer build) keeps it from answering while it works. Not
        // answering for 5 s without working is a hang; working without answering for
        // BusyLimit seconds is one too.
        const long stamp = x.SendPing(main);
        bool answered = false;
        double waited = 0;
        while (!answered && !prog.Poll()) {
            const double cpu = prog.CpuSeconds();
            answered = x.AwaitPong(stamp, 5);
            waited += 5;
            if (answered)
                break;
            const double used = prog.CpuSeconds() - cpu;
            if (used < 0.05) {
                fail("the window did not answer for 5 s, the program idle");
                answering = false;
                break;
            }
            log << "# busy: no answer after " << waited << " s, " << used
                << " s of processor time in the last 5 s\n";
            if (waited >= kBusyLimit) {
                fail("the window did not answer for " + std::to_string(int(waited)) +
                     " s while the program kept working");
                answering = false;
                break;
            }
        }
        if (!answered) {
            if (prog.Poll())
                fail("the program ended during the storm (" + prog.Describe() + ")");
            break;
        }
        if (const auto lines = SanitizerLines(opt.StderrFile); !lines.empty()) {
            fail("sanitizer report: " + lines.front());
            break;
        }
        if (elapsed() - lastRss >= 0.5) {
            lastRss = elapsed();
            const double mb = prog.RssMb();
            if (mb > 0)
                rss.emplace_back(lastRss, mb);
            if (rss.size() % 20 == 1)
                log << "# resident set " << mb << " MiB at " << static_cast<long>(lastRss)
                    << " s\n";
        }
    }

    // Memory: after the first quarter of the run (warm-up), the rest is cut in three. The
    // resident set keeps growing when the peak of the last third exceeds the first's by
    // the limit and it still grows inside the last third (its last quarter above its
    // first by a quarter of the limit). A step, such as the first frames of a 1023 x 1023
    // grid, raises the peaks once and then stays; a leak goes on to the end.
    if (finding.empty() && rss.size() >= 12) {
        const double t0s = rss.back().first / 4, span = (rss.back().first - t0s) / 3;
        double peak[3] = {0, 0, 0};
        std::vector<double> last;
        for (auto [t, mb] : rss)
            if (t >= t0s) {
                const int k = std::min(2, static_cast<int>((t - t0s) / span));
                peak[k] = std::max(peak[k], mb);
                if (k == 2)
                    last.push_back(mb);
            }
        double rise = 0;
        if (last.size() >= 4) {
            const size_t q = last.size() / 4;
            double head = 0, tail = 0;
            for (size_t i = 0; i < q; ++i)
                head += last[i], tail += last[last.size() - 1 - i];
            rise = (tail - head) / static_cast<double>(q);
        }
        const double limit = opt.RssGrowthMb;
        std::printf("morlaine-soak: resident set peaks after warm-up %.1f, %.1f, %.1f MiB; "
                    "%+.1f MiB across the last third\n",
                    peak[0], peak[1], peak[2], rise);
        if (peak[2] > peak[0] + limit && rise > limit / 4)
            fail("memory keeps growing: resident set peaks " + std::to_string(int(peak[0])) + ", " +
                 std::to_string(int(peak[1])) + ", " + std::to_string(int(peak[2])) +
                 " MiB in the three parts after warm-up, still rising at the end");
    }

    // The end: closing the main window ends the program with code 0, with no sanitizer
    // report (leaks included), after a memory finding too.
    if (main && answering && !prog.Poll()) {
        x.ReleaseAllButtons();
        x.Sync();
        x.CloseWindow(main);
        if (!prog.WaitFor(std::max(60.0, opt.StartSeconds)))
            fail("the program did not end in time after its window was closed");
        else if (!WIFEXITED(prog.WaitStatus) || WEXITSTATUS(prog.WaitStatus) != 0)
            fail("the program ended with " + prog.Describe() + " after its window was closed");
    }
    if (finding.find("sanitizer report") == std::string::npos)
        if (const auto lines = SanitizerLines(opt.StderrFile); !lines.empty())
            fail("sanitizer report: " + lines.front());
    prog.Kill();

    log << "# " << n << " actions; " << (finding.empty() ? "passed" : "FINDING: " + finding)
        << '\n';
    if (finding.empty()) {
        std::printf("morlaine-soak: passed, %ld actions in %.0f s (seed %llu)\n", n, elapsed(),
                    static_cast<unsigned long long>(opt.Seed));
        return 0;
    }
    std::fprintf(stderr, "morlaine-soak: FINDING after %ld actions: %s\n", n, finding.c_str());
    std::fprintf(stderr, "  the last actions (log %s):\n", opt.LogFile.c_str());
    for (const std::string &l : recent)
        std::fprintf(stderr, "  %s\n", l.c_str());
    std::fprintf(stderr, "  the program's standard error (%s), last lines:\n",
                 opt.StderrFile.c_str());
    PrintTail(opt.StderrFile, 60);
    std::fprintf(stderr,
                 "  replay: morlaine-soak --seed %llu --actions %ld -- PROGRAM\n"
                 "      or: morlaine-soak --replay %s -- PROGRAM\n",
                 static_cast<unsigned long long>(opt.Seed), n, opt.LogFile.c_str());
    return 1;
}
