// morlaine-soak: a seeded storm of real X input (XTest) and accessible actions (AT-SPI)
// against the running program.
//
//   morlaine-soak [options] -- PROGRAM [ARGS...]     (in a D-Bus session: dbus-run-session)
//     --seconds N       run for N seconds of actions (default: MORLAINE_SOAK_SECONDS, else 60)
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
// It starts an accessibility bus in the session, the program on it, and beside them the
// reader of that bus (a11y_agent.py, python3-pyatspi). The controls are found through the
// accessibility tree, by name and role, as a screen reader finds them: the seventeen
// fields, the formula box, the toolbar's buttons and switches, the menu bar and the view
// (the one unnamed filler that holds no other control). A control that is not there at
// the start is a finding: a change of the window's layout moves the soak's aim with it,
// and a renamed or missing control stops it loudly.
//
// One action at a time it clicks, drags with every button (across the screen edges too),
// presses twice quickly, types into the formula box and the fields (garbage included),
// pastes into them (Ctrl+V, Shift+Insert, a middle click) with the clipboard and the
// primary selection empty, holding text, holding only non-text data, or left by an owner
// that has gone, edits them by Ctrl+A/Z/Shift+Z/Y/X/C, copies the picture (Ctrl+Shift+C),
// right-clicks every control (then Escape), works the menu bar by keyboard (F10, Alt+H,
// Escape), turns the view by keys (Alt+arrows, Alt+Page Up/Down), runs the accessible
// actions of every control (Quit excepted), opens About a second time while it is open,
// toggles the toolbar, fits z, resizes the window and hides it in the middle of a drag.
// Every action is logged before it is sent, with the seed and its number, in a form
// --replay reads back.
//
// After each action the program must answer a _NET_WM_PING: the window system delivers
// the ping after the input sent before it, so an answer means every event so far was
// handled. No answer within 5 s while the program uses no processor time is a hang; so
// is no answer within 120 s while it works. Then every toolbar switch's announced state
// (checked or not, read on the accessibility bus) and its button must be the program's
// own: its flags and buttons are read through the program's state report
// (src/ui/state_report.h, MORLAINE_STATE_FD).
// The run fails on a crash or any other exit, a sanitizer report on the program's
// standard error, a ping left unanswered, a switch out of step, memory (resident set) that
// keeps growing after the warm-up, or an exit code other than 0 after the window is closed
// at the end. Exit status: 0 passed, 1 a finding, 2 a usage or set-up error.
#include "support/real_input.h"
#include "support/selection_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using morlaine::test::RealInput;

// How long the program may work on one action without answering a ping.
constexpr double kBusyLimit = 120;

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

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
    if (const char *seconds = std::getenv("MORLAINE_SOAK_SECONDS"); seconds && *seconds)
        o.Seconds = std::stod(seconds);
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
    Paste,       // way clip x y text: click there, set both selections, paste
    EditKey,     // letter x y: click there, then Ctrl+letter (Z: Ctrl+Shift+Z)
    Context,     // x y: right click there, then Escape
    MenuKeys,    // keys: the menu bar by keyboard ("F10,Down,Escape")
    Accessible,  // role name k: accessible action k of the control of that role and name
    AboutTwice,  // the About button's accessible action, and again while About is open
};

// What the clipboard and the primary selection hold when a paste action is sent.
enum class Clip { Empty, Text, Data, Gone };
constexpr std::array<const char *, 4> kClipNames = {"empty", "text", "data", "gone"};
// The ways text is pasted: into the control with the keyboard focus, or at the pointer.
constexpr std::array<const char *, 3> kPasteWays = {"ctrl-v", "shift-insert", "middle"};

struct Action {
    Kind K = Kind::Click;
    int B = 1, X = 0, Y = 0, Dx = 0, Dy = 0, Steps = 1, GapMs = 0, RelativeMoves = 0;
    int W = 0, H = 0, Shift = 0;
    Clip Selection = Clip::Empty;
    std::string Text;  // Type, Paste: the text; Accessible: the control's name
    std::string Sym;   // Key: keysym; EditKey: letter; MenuKeys: keys; Paste: way;
                       // Accessible: role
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
    case Kind::Paste:
        o << "paste " << a.Sym << ' ' << kClipNames[static_cast<size_t>(a.Selection)] << ' ' << a.X
          << ' ' << a.Y << ' ' << Hex(a.Text);
        break;
    case Kind::EditKey:
        o << "edit-key " << a.Sym << ' ' << a.X << ' ' << a.Y;
        break;
    case Kind::Context:
        o << "context " << a.X << ' ' << a.Y;
        break;
    case Kind::MenuKeys:
        o << "menu-keys " << a.Sym;
        break;
    case Kind::Accessible:
        o << "accessible " << a.Sym << ' ' << Hex(a.Text) << ' ' << a.B;
        break;
    case Kind::AboutTwice:
        o << "about-twice";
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
    std::string h;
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
    } else if (kind == "paste") {
        a.K = Kind::Paste;
        std::string clip;
        in >> a.Sym >> clip >> a.X >> a.Y >> h;
        a.Text = Unhex(h);
        const auto it = std::find(kClipNames.begin(), kClipNames.end(), clip);
        if (it == kClipNames.end())
            return std::nullopt;
        a.Selection = static_cast<Clip>(it - kClipNames.begin());
    } else if (kind == "edit-key") {
        a.K = Kind::EditKey;
        in >> a.Sym >> a.X >> a.Y;
    } else if (kind == "context") {
        a.K = Kind::Context;
        in >> a.X >> a.Y;
    } else if (kind == "menu-keys") {
        a.K = Kind::MenuKeys;
        in >> a.Sym;
    } else if (kind == "accessible") {
        a.K = Kind::Accessible;
        in >> a.Sym >> h >> a.B;
        a.Text = Unhex(h);
    } else if (kind == "about-twice") {
        a.K = Kind::AboutTwice;
    } else {
        return std::nullopt;
    }
    if (in.fail())
        return std::nullopt;
    return a;
}

// ---------------------------------------------------------------------------------------
// The X side: the shared real input (tests/support/real_input.h) and, on its connection,
// the program's windows, pings, and the two selections the soak owns for a paste.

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

// ---------------------------------------------------------------------------------------
// A child process: the program, the accessibility bus, the reader of the bus.

// Starts argv with the given environment changes ("NAME=value" set, "NAME" removed) and
// standard output and error to the given descriptors (-1: inherited); keepFd stays open in
// the child, which leads a process group of its own when asked (so that what it starts
// can be ended with it). The argument list and the environment are made before the fork:
// the child only calls what is safe between fork and exec.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &envChanges,
            int in, int out, int err, int keepFd, bool ownGroup = false) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool changed = std::any_of(envChanges.begin(), envChanges.end(),
                                         [&](auto &c) { return c.substr(0, c.find('=')) == name; });
        if (!changed)
            env.push_back(entry);
    }
    for (const std::string &c : envChanges)
        if (c.find('=') != std::string::npos)
            env.push_back(c);
    std::vector<char *> args, envp;
    for (const std::string &s : argv)
        args.push_back(const_cast<char *>(s.c_str()));
    args.push_back(nullptr);
    for (const std::string &s : env)
        envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child goes with the soak, however the soak ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ownGroup)
            setpgid(0, 0);
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        if (err >= 0)
            dup2(err, 2);
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Reads one line from a descriptor within the time limit, calling whileWaiting meanwhile;
// nullopt at the end of input or after the time limit.
std::optional<std::string> ReadLine(int fd, std::string &buffer, double seconds,
                                    const std::function<void()> &whileWaiting) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (const size_t nl = buffer.find('\n'); nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        if (whileWaiting)
            whileWaiting();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 10))) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(got));
    }
}

// ---------------------------------------------------------------------------------------
// The accessibility tree, through a11y_agent.py

struct Control {
    int Index = -1;
    std::string Role, Name;
    bool Checked = false;
    Rect R;
    std::vector<std::string> Actions;
    int CX() const { return R.X + R.W / 2; }
    int CY() const { return R.Y + R.H / 2; }
};

class Agent {
public:
    // What the soak keeps doing while the reader works: the program may ask the soak for a
    // selection in the middle of an answer, and must get it.
    std::function<void()> WhileWaiting;

    // Starts the reader for the program's process; false when it cannot be started.
    bool Start(pid_t programPid) {
        int toAgent[2], fromAgent[2];
        if (pipe2(toAgent, O_CLOEXEC) != 0 || pipe2(fromAgent, O_CLOEXEC) != 0)
            return false;
        // The reader is Python: nothing of a sanitizer build is preloaded into it.
        pid_ = Spawn({MORLAINE_SOAK_PYTHON, MORLAINE_SOAK_AGENT, std::to_string(programPid), "60"},
                     {"LD_PRELOAD"}, toAgent[0], fromAgent[1], -1, -1);
        close(toAgent[0]);
        close(fromAgent[1]);
        to_ = toAgent[1];
        from_ = fromAgent[0];
        return pid_ > 0;
    }
    ~Agent() {
        if (to_ >= 0)
            close(to_);
        if (from_ >= 0)
            close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Waits for the reader to find the program on the bus.
    bool Ready(double seconds) {
        const auto line = ReadLine(from_, buffer_, seconds, WhileWaiting);
        return line && *line == "ready";
    }
    // Every control of the program that is showing; nullopt when the reader does not answer.
    std::optional<std::vector<Control>> List() {
        const auto lines = Ask("list");
        if (!lines)
            return std::nullopt;
        std::vector<Control> out;
        for (const std::string &line : *lines) {
            std::istringstream in(line);
            std::string tag, name, actions;
            Control c;
            int checked = 0;
            in >> tag >> c.Index >> c.Role >> checked >> c.R.X >> c.R.Y >> c.R.W >> c.R.H >> name >>
                actions;
            if (in.fail() || tag != "C")
                continue;
            c.Checked = checked != 0;
            c.Name = Unhex(name);
            std::istringstream names(Unhex(actions));
            for (std::string a; std::getline(names, a, ',');)
                c.Actions.push_back(a);
            out.push_back(c);
        }
        return out;
    }
    // The announced checked state of the controls of the list in use with these indices;
    // a control that has gone is missing from the answer.
    std::optional<std::map<int, bool>> Checked(const std::vector<int> &indices) {
        std::string request = "states";
        for (int i : indices)
            request += ' ' + std::to_string(i);
        const auto lines = Ask(request);
        if (!lines)
            return std::nullopt;
        std::map<int, bool> out;
        for (const std::string &line : *lines) {
            std::istringstream in(line);
            std::string tag, value;
            int index = -1;
            in >> tag >> index >> value;
            if (tag == "S" && value != "-")
                out[index] = value == "1";
        }
        return out;
    }
    // Makes the last list the one that indices refer to.
    bool Use() { return Ask("use").has_value(); }
    // Runs accessible action k of the control of the list in use with this index.
    bool Act(int index, int k) {
        if (!Send("act " + std::to_string(index) + ' ' + std::to_string(k)))
            return false;
        const auto line = ReadLine(from_, buffer_, kBusyLimit, WhileWaiting);
        return line && *line == "ok";
    }

private:
    // The lines of the reader's answer to a request, up to its closing "."; nullopt when
    // it does not answer in time.
    std::optional<std::vector<std::string>> Ask(const std::string &request) {
        if (!Send(request))
            return std::nullopt;
        std::vector<std::string> lines;
        for (;;) {
            auto line = ReadLine(from_, buffer_, kBusyLimit, WhileWaiting);
            if (!line)
                return std::nullopt;
            if (*line == ".")
                return lines;
            lines.push_back(std::move(*line));
        }
    }
    bool Send(const std::string &request) {
        const std::string line = request + '\n';
        return write(to_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string buffer_;
};

// ---------------------------------------------------------------------------------------
// The window's layout, as the accessibility tree gives it: controls by name and role.

// The fields by their labels, the toolbar by its buttons' names.
constexpr std::array<const char *, 17> kFieldNames = {
    "Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax", "Zscale", "XnbrSegs", "YnbrSegs",
    "U",    "V",    "W",    "T",    "A",    "B",    "C",      "D"};
constexpr const char *kFormulaName = "F(x,y)=";
constexpr std::array<const char *, 10> kButtonNames = {
    "About", "T", "L", "F", "W", "FW", "0", "X", "Axes", "Dynamic change"};
// The draw-method button, named by its caption: "0", or "1" once the method has changed.
constexpr const char *kMethodButton = "0";
// The menu bar item that opens Help, and the one item no action may trigger: it ends the
// program.
constexpr const char *kHelpMenu = "Help";
constexpr const char *kQuitItem = "Quit";

// A toolbar switch and the program's flags that say whether it is down.
struct Switch {
    const char *Name;
    const char *Key; // of the button's state in the program's report: down_<Key>
    bool (*Down)(const std::map<std::string, int> &flags);
};
int Flag(const std::map<std::string, int> &flags, const char *name) {
    const auto it = flags.find(name);
    return it == flags.end() ? -1 : it->second;
}
const std::array<Switch, 7> kSwitches = {{
    {"T", "T", [](const auto &f) { return Flag(f, "bands") == 1; }},
    {"L", "L", [](const auto &f) { return Flag(f, "lighting") == 1; }},
    {"F", "F", [](const auto &f) { return Flag(f, "faces") == 1 && Flag(f, "wires") == 0; }},
    {"W", "W", [](const auto &f) { return Flag(f, "faces") == 0 && Flag(f, "wires") == 1; }},
    {"FW", "FW", [](const auto &f) { return Flag(f, "faces") == 1 && Flag(f, "wires") == 1; }},
    {"Axes", "A", [](const auto &f) { return Flag(f, "axes") == 1; }},
    {"Dynamic change", "D", [](const auto &f) { return Flag(f, "dynamic") == 1; }},
}};

bool IsText(const Control &c) {
    return c.Role == "text" || c.Role == "entry";
}
bool IsButton(const Control &c) {
    return c.Role == "push_button" || c.Role == "check_box" || c.Role == "toggle_button" ||
           c.Role == "radio_button";
}

struct Layout {
    Rect Win, View, MenuBar;
    std::vector<Control> Controls;
    std::vector<size_t> Fields;  // into Controls, in kFieldNames order
    std::vector<size_t> Buttons; // in kButtonNames order
    size_t Formula = 0, Help = 0;
    std::string Missing; // the controls not found, for the finding
    bool Found = false;

    const Control *Named(const char *name, bool (*role)(const Control &)) const {
        for (const Control &c : Controls)
            if (c.Name == name && role(c))
                return &c;
        return nullptr;
    }
    const Control &Button(const char *name) const {
        for (size_t i = 0; i < kButtonNames.size(); ++i)
            if (std::strcmp(kButtonNames[i], name) == 0)
                return Controls[Buttons[i]];
        return Controls.front();
    }
};

// Finds every control the storm aims at; those not found, or found twice, are named in
// Missing.
Layout FindLayout(const Rect &win, std::vector<Control> controls) {
    Layout l;
    l.Win = win;
    l.Controls = std::move(controls);
    const auto one = [&l](const std::string &name, auto role, const char *what) -> size_t {
        size_t found = l.Controls.size();
        int count = 0;
        for (size_t i = 0; i < l.Controls.size(); ++i)
            if (l.Controls[i].Name == name && role(l.Controls[i]) && l.Controls[i].R.W > 0 &&
                l.Controls[i].R.H > 0)
                found = i, ++count;
        if (count != 1)
            l.Missing += std::string(l.Missing.empty() ? "" : ", ") + what + " \"" + name +
                         "\" (found " + std::to_string(count) + ")";
        return found;
    };
    for (const char *name : kFieldNames)
        l.Fields.push_back(one(name, IsText, "field"));
    l.Formula = one(kFormulaName, IsText, "formula box");
    for (const char *name : kButtonNames) {
        // The draw-method button's caption is the method in use.
        const bool method = std::strcmp(name, kMethodButton) == 0;
        l.Buttons.push_back(method && l.Named("1", IsButton) != nullptr
                                ? one("1", IsButton, "toolbar button")
                                : one(name, IsButton, "toolbar button"));
    }
    l.Help = one(
        kHelpMenu, [](const Control &c) { return c.Role == "menu_item"; }, "menu");
    bool menuBar = false;
    for (const Control &c : l.Controls)
        if (c.Role == "menu_bar" && !menuBar)
            l.MenuBar = c.R, menuBar = true;
    if (!menuBar)
        l.Missing += std::string(l.Missing.empty() ? "" : ", ") + "the menu bar";
    // The view: the largest unnamed filler that holds no named control within it.
    bool view = false;
    for (const Control &c : l.Controls) {
        if (c.Role != "filler" || !c.Name.empty() || c.R.W <= 0 || c.R.H <= 0)
            continue;
        const bool holds = std::any_of(l.Controls.begin(), l.Controls.end(), [&](auto &o) {
            return !o.Name.empty() && c.R.Contains(o.R.X, o.R.Y) &&
                   c.R.Contains(o.R.X + o.R.W - 1, o.R.Y + o.R.H - 1);
        });
        if (!holds && (!view || c.R.W * c.R.H > l.View.W * l.View.H))
            l.View = c.R, view = true;
    }
    if (!view)
        l.Missing += std::string(l.Missing.empty() ? "" : ", ") + "the view";
    l.Found = l.Missing.empty();
    return l;
}

// ---------------------------------------------------------------------------------------
// The storm

class Storm {
public:
    Storm(uint64_t seed, int screenW, int screenH)
        : rng_(seed), screenW_(screenW), screenH_(screenH) {}

    Action Next(const Layout &l) {
        Action a;
        const int pick = Uniform(0, 99);
        if (pick < 16) { // a drag on the view, any button, sometimes past the screen edges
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
        } else if (pick < 28) { // a drag on a field
            const Control &f = Field(l);
            a.K = Kind::Drag;
            a.B = Uniform(1, 3);
            PointIn(f.R, a);
            const bool far = Uniform(0, 5) == 0;
            a.Dx = Uniform(-40, 40);
            a.Dy = Uniform(far ? -2500 : -200, far ? 2500 : 200);
            a.Steps = Uniform(1, 30);
            a.GapMs = Uniform(0, 10);
            a.RelativeMoves = Uniform(0, 1);
            a.Label = f.Name;
        } else if (pick < 33) { // a quick second press that drags, on a field or the view
            a.K = Kind::TwicePress;
            a.B = Uniform(1, 3);
            if (Uniform(0, 1)) {
                const Control &f = Field(l);
                a.X = f.CX(), a.Y = f.CY();
                a.Label = f.Name;
            } else {
                PointIn(l.View, a);
                a.Label = "view";
            }
            a.Dx = Uniform(-60, 60);
            a.Dy = Uniform(-120, 120);
        } else if (pick < 41) { // typing into a field
            const Control &f = Field(l);
            a.K = Kind::Type;
            a.X = f.CX(), a.Y = f.CY();
            a.Text = FieldText();
            a.Label = f.Name;
        } else if (pick < 45) { // typing into the formula box
            a.K = Kind::Type;
            PointIn(l.Controls[l.Formula].R, a);
            a.Text = FormulaText();
            a.Label = "formula";
        } else if (pick < 48) { // a key where the focus is: Enter moves along, Tab, Escape
            static const char *keys[] = {"Return", "Tab", "Escape", "BackSpace",
                                         "Delete", "Up",  "Down"};
            a.K = Kind::Key;
            a.Sym = keys[Uniform(0, std::size(keys) - 1)];
            a.Shift = Uniform(0, 3) == 0;
        } else if (pick < 56) { // a toolbar button (About and z-fit included)
            const Control &b = l.Controls[l.Buttons[Index(l.Buttons.size())]];
            a.K = Kind::Click;
            a.B = Uniform(0, 5) == 0 ? Uniform(2, 3) : 1;
            PointIn(b.R, a);
            a.Label = b.Name;
        } else if (pick < 59) { // a click anywhere below the menu bar
            a.K = Kind::Click;
            a.B = Uniform(1, 3);
            const int top = l.MenuBar.Y + l.MenuBar.H;
            a.X = Uniform(l.Win.X, l.Win.X + l.Win.W - 1);
            a.Y = Uniform(top, std::max(top, l.Win.Y + l.Win.H - 1));
            a.Label = "anywhere";
        } else if (pick < 61) {
            a.K = Kind::CloseDialog;
        } else if (pick < 64) { // the window resized, sometimes to its smallest
            a.K = Kind::Resize;
            a.W = Uniform(0, 6) == 0 ? Uniform(50, 400) : Uniform(500, screenW_);
            a.H = Uniform(0, 6) == 0 ? Uniform(50, 400) : Uniform(400, screenH_);
        } else if (pick < 65) { // the window hidden in the middle of a drag
            a.K = Kind::HideInDrag;
            a.B = Uniform(1, 3);
            if (Uniform(0, 1)) {
                PointIn(l.View, a);
                a.Label = "view";
            } else {
                const Control &f = Field(l);
                a.X = f.CX(), a.Y = f.CY();
                a.Label = f.Name;
            }
            a.Dx = Uniform(-80, 80);
            a.Dy = Uniform(-80, 80);
        } else if (pick < 66) { // About from the menu: Help, then its one item
            const Control &help = l.Controls[l.Help];
            a.K = Kind::MenuAbout;
            a.X = help.CX(), a.Y = help.CY();
            a.Label = "Help menu";
        } else if (pick < 76) { // a paste into a text box, every way, every selection state
            const Control &c = Uniform(0, 1) ? l.Controls[l.Formula] : Field(l);
            a.K = Kind::Paste;
            a.Sym = kPasteWays[Index(kPasteWays.size())];
            a.Selection = static_cast<Clip>(Uniform(0, kClipNames.size() - 1));
            PointIn(c.R, a);
            if (a.Selection == Clip::Text)
                a.Text = Uniform(0, 1) ? FormulaText() : FieldText();
            if (a.Selection == Clip::Text && Uniform(0, 3) == 0)
                a.Text += "\n" + FormulaText(); // a line break comes in by pasting
            a.Label = c.Name;
        } else if (pick < 81) { // an editing chord in a text box
            // Z is Ctrl+Shift+Z, the toolkit's redo here (Ctrl+Y is that of other systems);
            // C is Ctrl+Shift+C, Copy picture.
            static const char *letters[] = {"a", "z", "y", "Z", "x", "c", "C"};
            const Control &c = Uniform(0, 1) ? l.Controls[l.Formula] : Field(l);
            a.K = Kind::EditKey;
            a.Sym = letters[Uniform(0, std::size(letters) - 1)];
            PointIn(c.R, a);
            a.Label = c.Name;
        } else if (pick < 85) { // a context menu on any control, then Escape
            const Control &c = AnyControl(l);
            a.K = Kind::Context;
            PointIn(c.R, a);
            a.Label = c.Role + " " + c.Name;
        } else if (pick < 88) { // the menu bar by keyboard; Return only on Help's own item
            static const char *keys[] = {
                "F10,Escape", "F10,Right,Escape", "F10,Down,Escape,Escape", "F10,Down,Return",
                "Alt+h,Escape", "Alt+h,Down,Escape,Escape", "Alt+h,Return", "F10,F10,Escape",
                // The view's keys, which the menu bar's Alt must leave alone.
                "Alt+Left,Alt+Up,Alt+Prior", "Alt+Right,Alt+Down,Alt+Next,Alt+h,Escape"};
            a.K = Kind::MenuKeys;
            a.Sym = keys[Uniform(0, std::size(keys) - 1)];
        } else if (pick < 98) { // an accessible action; the switches' half the time
            const Control &c = Uniform(0, 1) ? l.Button(kSwitches[Index(kSwitches.size())].Name)
                                             : ActionControl(l);
            a.K = Kind::Accessible;
            a.Sym = c.Role;
            a.Text = c.Name;
            a.B = c.Actions.empty() ? 0 : Uniform(0, static_cast<long>(c.Actions.size()) - 1);
            a.Label = c.Actions.empty() ? "-" : c.Actions[static_cast<size_t>(a.B)];
        } else {
            a.K = Kind::AboutTwice;
        }
        return a;
    }

private:
    int Uniform(long lo, long hi) {
        return static_cast<int>(std::uniform_int_distribution<long>(lo, hi)(rng_));
    }
    size_t Index(size_t count) {
        return static_cast<size_t>(Uniform(0, static_cast<long>(count) - 1));
    }
    void PointIn(const Rect &r, Action &a) {
        a.X = r.X + Uniform(0, std::max(0, r.W - 1));
        a.Y = r.Y + Uniform(0, std::max(0, r.H - 1));
    }
    const Control &Field(const Layout &l) { return l.Controls[l.Fields[Index(l.Fields.size())]]; }
    // Any control with a name, or the view; never the item that ends the program.
    const Control &AnyControl(const Layout &l) {
        std::vector<size_t> candidates;
        for (size_t i = 0; i < l.Controls.size(); ++i)
            if (l.Controls[i].R.W > 0 && l.Controls[i].R.H > 0 && l.Controls[i].Name != kQuitItem &&
                (!l.Controls[i].Name.empty() || l.Controls[i].R == l.View))
                candidates.push_back(i);
        return l.Controls[candidates.empty() ? l.Formula : candidates[Index(candidates.size())]];
    }
    const Control &ActionControl(const Layout &l) {
        std::vector<size_t> candidates;
        for (size_t i = 0; i < l.Controls.size(); ++i)
            if (!l.Controls[i].Actions.empty() && l.Controls[i].Name != kQuitItem)
                candidates.push_back(i);
        return l.Controls[candidates.empty() ? l.Formula : candidates[Index(candidates.size())]];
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

// Looks a control up again by role and name, in the layout as it is now.
const Control *Find(const Layout &l, const std::string &role, const std::string &name) {
    for (const Control &c : l.Controls)
        if (c.Role == role && c.Name == name)
            return &c;
    return nullptr;
}

void Perform(XSide &x, Agent &agent, const Layout &l, ::Window main, const Action &a,
             std::ostream &log) {
    RealInput &in = x.Input();
    switch (a.K) {
    case Kind::Click:
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Release(static_cast<unsigned>(a.B));
        break;
    case Kind::MenuAbout:
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        x.Wait(150);
        in.Key(XK_Down);
        in.Key(XK_Return);
        break;
    case Kind::Drag: {
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Sync();
        const int steps = std::max(1, a.Steps);
        int doneX = 0, doneY = 0;
        for (int i = 1; i <= steps; ++i) {
            const int tx = a.Dx * i / steps, ty = a.Dy * i / steps;
            if (a.RelativeMoves)
                in.MoveBy(tx - doneX, ty - doneY);
            else
                in.MoveTo(a.X + tx, a.Y + ty);
            doneX = tx, doneY = ty;
            in.Sync();
            if (a.GapMs)
                Pause(a.GapMs);
        }
        in.Release(static_cast<unsigned>(a.B));
        break;
    }
    case Kind::TwicePress:
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Release(static_cast<unsigned>(a.B));
        in.Sync();
        Pause(40);
        in.Press(static_cast<unsigned>(a.B));
        for (int i = 1; i <= 10; ++i) {
            in.MoveTo(a.X + a.Dx * i / 10, a.Y + a.Dy * i / 10);
            in.Sync();
            Pause(3);
        }
        in.Release(static_cast<unsigned>(a.B));
        break;
    case Kind::Type:
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        in.Chord(XK_Control_L, XK_a);
        for (unsigned char c : a.Text) // Latin-1 keysyms are the characters themselves
            in.Key(static_cast<KeySym>(c));
        break;
    case Kind::Key: {
        const KeySym sym = XStringToKeysym(a.Sym.c_str());
        if (sym != NoSymbol)
            in.Key(sym, a.Shift != 0);
        break;
    }
    case Kind::Resize:
        x.Resize(main, a.W, a.H);
        break;
    case Kind::HideInDrag:
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Sync();
        Pause(10);
        in.MoveTo(a.X + a.Dx, a.Y + a.Dy);
        in.Sync();
        Pause(20);
        in.Unmap(main);
        in.Sync();
        Pause(30);
        in.Release(static_cast<unsigned>(a.B));
        in.Map(main);
        in.Sync();
        Pause(50);
        for (int i = 1; i <= 5; ++i) {
            in.MoveTo(a.X + a.Dx - 10 * i, a.Y + a.Dy - 10 * i);
            in.Sync();
            Pause(5);
        }
        break;
    case Kind::CloseDialog:
        break; // done by the caller, which knows the program's windows
    case Kind::Paste:
        // The click gives the box the focus (and may take the primary selection); the
        // selections are set after it, as the paste is to find them.
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        x.Wait(30);
        x.SetSelections(a.Selection, a.Text);
        if (a.Sym == "ctrl-v") {
            in.Chord(XK_Control_L, XK_v);
        } else if (a.Sym == "shift-insert") {
            in.Chord(XK_Shift_L, XK_Insert);
        } else {
            in.Press(2);
            in.Release(2);
        }
        break;
    case Kind::EditKey:
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        if (a.Sym == "Z")
            in.Chord(XK_Control_L, XK_Shift_L, XK_z);
        else if (a.Sym == "C")
            in.Chord(XK_Control_L, XK_Shift_L, XK_c);
        else
            in.Chord(XK_Control_L, XStringToKeysym(a.Sym.c_str()));
        break;
    case Kind::Context:
        in.MoveTo(a.X, a.Y);
        in.Press(3);
        in.Release(3);
        x.Wait(150);
        in.Key(XK_Escape);
        break;
    case Kind::MenuKeys: {
        std::istringstream keys(a.Sym);
        for (std::string key; std::getline(keys, key, ',');) {
            if (key.rfind("Alt+", 0) == 0)
                in.Chord(XK_Alt_L, XStringToKeysym(key.substr(4).c_str()));
            else
                in.Key(XStringToKeysym(key.c_str()));
            x.Wait(80);
        }
        break;
    }
    case Kind::Accessible:
        if (const Control *c = Find(l, a.Sym, a.Text); c && !c->Actions.empty())
            agent.Act(c->Index, a.B % static_cast<int>(c->Actions.size()));
        else
            log << "# no " << a.Sym << " \"" << a.Text << "\" with actions showing\n";
        break;
    case Kind::AboutTwice:
        if (const Control *about = Find(l, "push_button", "About")) {
            agent.Act(about->Index, 0);
            x.Wait(400);
            agent.Act(about->Index, 0);
        }
        break;
    }
    in.Sync();
}

// ---------------------------------------------------------------------------------------
// The program

struct Program {
    pid_t Pid = -1;
    bool Exited = false;
    int WaitStatus = 0;

    // Starts the program with its standard output and error to stderrFile and the given
    // environment changes; keepFd stays open in it.
    bool Start(const std::vector<std::string> &argv, const std::string &stderrFile,
               const std::vector<std::string> &env, int keepFd) {
        const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0)
            return false;
        Pid = Spawn(argv, env, -1, err, err, keepFd);
        close(err);
        return Pid > 0;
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

// The fields of a state report's line (src/ui/state_report.h), by name: its words
// name=number, in any order; a word of another form is no field.
std::map<std::string, int> ReportFields(const std::string &line) {
    std::map<std::string, int> fields;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        const size_t eq = word.find('=');
        int value = 0;
        const char *end = word.data() + word.size();
        if (eq == std::string::npos || eq == 0)
            continue;
        if (const auto [at, error] = std::from_chars(word.data() + eq + 1, end, value);
            error == std::errc() && at == end)
            fields[word.substr(0, eq)] = value;
    }
    return fields;
}

// The program's flags from its state report; empty when it does not answer.
std::map<std::string, int> ProgramFlags(int fd, const std::function<void()> &whileWaiting) {
    static std::string buffer;
    if (write(fd, "?\n", 2) != 2)
        return {};
    const auto line = ReadLine(fd, buffer, kBusyLimit, whileWaiting);
    return line ? ReportFields(*line) : std::map<std::string, int>{};
}

// Every switch's announced state against the program's flags: what is out of step, or
// empty.
std::string SwitchesOutOfStep(Agent &agent, const Layout &l, int stateFd) {
    std::vector<int> indices;
    indices.reserve(kSwitches.size());
    for (const Switch &s : kSwitches)
        indices.push_back(l.Button(s.Name).Index);
    const auto announced = agent.Checked(indices);
    const auto flags = ProgramFlags(stateFd, agent.WhileWaiting);
    if (!announced)
        return "the accessibility bus did not answer";
    if (flags.empty())
        return "the program's state report did not answer";
    std::string out;
    const auto add = [&out](const std::string &what) { out += (out.empty() ? "" : "; ") + what; };
    for (const Switch &s : kSwitches) {
        // The program's own button against its flag, then what assistive technology hears.
        const int button = Flag(flags, (std::string("down_") + s.Key).c_str());
        if (button != -1 && (button == 1) != s.Down(flags))
            add(std::string("switch \"") + s.Name + "\" is " + (button == 1 ? "down" : "up") +
                ", the program's state has it " + (s.Down(flags) ? "down" : "up"));
        const auto it = announced->find(l.Button(s.Name).Index);
        if (it == announced->end())
            continue; // gone, hidden or no answer: read again after the next action
        if (it->second != s.Down(flags))
            add(std::string("switch \"") + s.Name + "\" announced " + (it->second ? "down" : "up") +
                ", the program's state has it " + (s.Down(flags) ? "down" : "up"));
    }
    if (!out.empty()) {
        out += " (program:";
        for (const auto &[name, value] : flags)
            out += " " + name + "=" + std::to_string(value);
        out += ")";
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    const Options opt = ParseOptions(argc, argv);
    // A reader that has gone is an answer missing, not the end of the soak.
    signal(SIGPIPE, SIG_IGN);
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
    // A sanitizer build's test run names what is preloaded into the program only.
    const char *preload = std::getenv("MORLAINE_PROGRAM_PRELOAD");
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "morlaine-soak: no D-Bus session (run it under dbus-run-session)\n");
        return 2;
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

    // The accessibility bus of this session, before the program, which joins it at start.
    // Its own process group, its output nowhere: the bus daemon it starts ends with it and
    // never holds the soak's output open.
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t bus = Spawn({MORLAINE_SOAK_BUS_LAUNCHER, "--launch-immediately"}, {"LD_PRELOAD"},
                            devNull, devNull, devNull, -1, true);
    Pause(1000);
    int state[2];
    if (bus <= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, state) != 0) {
        std::fprintf(stderr, "morlaine-soak: cannot start the accessibility bus\n");
        return 2;
    }
    std::vector<std::string> programEnv = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                           "QT_ACCESSIBILITY=1", "NO_AT_BRIDGE=0",
                                           "MORLAINE_STATE_FD=" + std::to_string(state[1])};
    if (preload && *preload)
        programEnv.push_back(std::string("LD_PRELOAD=") + preload);
    Program prog;
    if (!prog.Start(opt.Program, opt.StderrFile, programEnv, state[1])) {
        std::fprintf(stderr, "morlaine-soak: cannot start %s\n", opt.Program[0].c_str());
        return 2;
    }
    close(state[1]);
    const int stateFd = state[0];
    Agent agent;
    agent.WhileWaiting = [&x] { x.Wait(0); };
    if (!agent.Start(prog.Pid)) {
        std::fprintf(stderr, "morlaine-soak: cannot start the accessibility reader\n");
        return 2;
    }

    std::vector<std::string> recent; // the last actions, shown with a finding
    std::string finding;
    const auto fail = [&](const std::string &what) {
        finding += (finding.empty() ? "" : "; ") + what;
    };
    bool answering = true;

    // The main window, shown and answering, and its controls on the accessibility bus.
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
    const auto readLayout = [&]() -> bool {
        const auto controls = agent.List();
        if (!controls) {
            fail("the accessibility bus did not answer");
            return false;
        }
        layout = FindLayout(x.Geometry(main), *controls);
        // A layout that misses a control is not aimed by: the reader keeps the list the
        // layout in use was read from, whose indices the actions and checks name.
        if (layout.Found && !agent.Use()) {
            fail("the accessibility bus did not answer");
            return false;
        }
        return true;
    };
    if (!main) {
        fail(prog.Poll() ? "the program ended before its window showed (" + prog.Describe() + ")"
                         : "no main window within the start-up time");
    } else if (!x.Ping(main, opt.StartSeconds)) {
        fail("the main window does not answer after start-up");
    } else if (!agent.Ready(opt.StartSeconds)) {
        fail("the program did not show on the accessibility bus");
    } else if (readLayout() && !layout.Found) {
        fail("controls not found in the accessibility tree: " + layout.Missing);
    } else if (finding.empty()) {
        if (const std::string off = SwitchesOutOfStep(agent, layout, stateFd); !off.empty())
            fail("at start: " + off);
    }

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
        // The layout is read again when the window has changed size or place, and every
        // few actions (dialogs and menus come and go); a control that has left keeps the
        // place it had.
        if (n > 0 && (!(x.Geometry(main) == layout.Win) || n % 8 == 0)) {
            const Layout before = layout;
            if (!readLayout())
                break;
            if (!layout.Found) {
                log << "# not showing now: " << layout.Missing << '\n';
                layout = before;
                layout.Win = x.Geometry(main);
            }
        }
        if (n == 0 || n % 8 == 0)
            log << "# layout: window " << layout.Win.W << 'x' << layout.Win.H << '+' << layout.Win.X
                << '+' << layout.Win.Y << ", view " << layout.View.W << 'x' << layout.View.H << '+'
                << layout.View.X << '+' << layout.View.Y << '\n';
        const Action a = replay.empty() ? storm.Next(layout) : replay[static_cast<size_t>(n)];
        std::ostringstream line;
        line << "A " << n << ' ' << Format(a) << "  # seed=" << opt.Seed
             << " t=" << static_cast<long>(elapsed() * 1000) << "ms";
        if (!a.Label.empty())
            line << " on " << a.Label;
        if (a.K == Kind::Type || (a.K == Kind::Paste && a.Selection == Clip::Text))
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
            Perform(x, agent, layout, main, a, log);
        }
        x.Input().ReleaseAllButtons();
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
        if (const std::string off = SwitchesOutOfStep(agent, layout, stateFd); !off.empty()) {
            // A program that has just ended answers no more: say how it ended.
            fail(prog.WaitFor(2) ? "the program ended during the storm (" + prog.Describe() + ")"
                                 : off);
            break;
        }
        if (elapsed() - lastRss >= 0.5) {
            lastRss = elapsed();
            // Under a sanitizer the resident set follows the sanitizer's allocator, which
            // keeps what it once mapped: the program reports the heap it holds instead.
            const auto held = ProgramFlags(stateFd, agent.WhileWaiting);
            const auto heap = held.find("heap_kib");
            const double mb = heap != held.end() ? heap->second / 1024.0 : prog.RssMb();
            if (mb > 0)
                rss.emplace_back(lastRss, mb);
            if (rss.size() % 20 == 1)
                log << "# " << (heap != held.end() ? "heap" : "resident set") << ' ' << mb
                    << " MiB at " << static_cast<long>(lastRss) << " s\n";
        }
    }

    // Memory (the resident set, or the heap held under a sanitizer): after the first
    // quarter of the run (warm-up), the rest is cut in three. It keeps growing when the peak of the
    // last third exceeds the first's by the limit and it still grows inside the last third (its
    // last quarter above its first by a quarter of the limit). A step, such as the first frames of
    // a 1023 x 1023 grid, raises the peaks once and then stays; a leak goes on to the end.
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
        std::printf("morlaine-soak: memory peaks after warm-up %.1f, %.1f, %.1f MiB; "
                    "%+.1f MiB across the last third\n",
                    peak[0], peak[1], peak[2], rise);
        if (peak[2] > peak[0] + limit && rise > limit / 4)
            fail("memory keeps growing: peaks " + std::to_string(int(peak[0])) + ", " +
                 std::to_string(int(peak[1])) + ", " + std::to_string(int(peak[2])) +
                 " MiB in the three parts after warm-up, still rising at the end");
    }

    // The end: closing the main window ends the program with code 0, with no sanitizer
    // report (leaks included), after a memory finding too.
    if (main && answering && !prog.Poll()) {
        x.Input().ReleaseAllButtons();
        x.Input().Sync();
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
    kill(-bus, SIGKILL);
    waitpid(bus, nullptr, 0);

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
    std::fprintf(
        stderr,
        "  replay: dbus-run-session -- morlaine-soak --seed %llu --actions %ld -- PROGRAM\n"
        "      or: dbus-run-session -- morlaine-soak --replay %s -- PROGRAM\n",
        static_cast<unsigned long long>(opt.Seed), n, opt.LogFile.c_str());
    return 1;
}
