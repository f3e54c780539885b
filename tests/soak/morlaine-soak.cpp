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
#include "soak/actions.h"
#include "soak/agent.h"
#include "soak/layout.h"
#include "soak/options.h"
#include "soak/perform.h"
#include "soak/process.h"
#include "soak/program.h"
#include "soak/soak.h"
#include "soak/storm.h"
#include "soak/x_side.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace morlaine::soak {

// The largest grid whose frame is small beside the memory limit (256 x 256 segments: a few
// MiB of arrays), the grids at which memory is judged.
constexpr int SmallGridPoints = 257 * 257;

// The soak, from its command line to its exit status.
int Run(int argc, char **argv) {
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
    // The memory held, in MiB, at a time in seconds, and the grid's points then.
    struct MemorySample {
        double Seconds, Mb;
        int Points;
    };
    std::vector<MemorySample> rss;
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
            const auto points = held.find("points");
            if (mb > 0)
                rss.push_back({lastRss, mb, points != held.end() ? points->second : 0});
            if (rss.size() % 20 == 1)
                log << "# " << (heap != held.end() ? "heap" : "resident set") << ' ' << mb
                    << " MiB at " << static_cast<long>(lastRss) << " s, grid of "
                    << (points != held.end() ? points->second : 0) << " points\n";
        }
    }

    // Memory (the resident set, or the heap held under a sanitizer): after the first
    // quarter of the run (warm-up), the rest is cut in three. It keeps growing when the peak of the
    // last third exceeds the first's by the limit and it still grows inside the last third (its
    // last quarter above its first by a quarter of the limit). A step, such as the first frames of
    // a 1023 x 1023 grid, raises the peaks once and then stays; a leak goes on to the end.
    // Only the samples taken while the grid is small count: the frame of a large grid holds
    // tens of MiB while it is shown (a 1023 x 1023 grid's about 45), so that a storm that
    // reaches one in its last third would look like growth; a leak grows at every grid.
    std::vector<MemorySample> judged;
    for (const MemorySample &m : rss)
        if (m.Points <= SmallGridPoints)
            judged.push_back(m);
    if (finding.empty() && judged.size() >= 12) {
        const double t0s = judged.back().Seconds / 4, span = (judged.back().Seconds - t0s) / 3;
        double peak[3] = {0, 0, 0};
        std::vector<double> last;
        for (auto [t, mb, points] : judged)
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

} // namespace morlaine::soak

int main(int argc, char **argv) {
    return morlaine::soak::Run(argc, argv);
}
