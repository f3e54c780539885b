// One frame of the default surface as the user meets it: a real OpenGL context (GLX on the
// X display, Mesa), a window of the program's view size, faces and wires with colour bands,
// lighting off and on, both draw methods, 1023 and 101 segments a side. Measured side by
// side, round after round, in one run:
//   frame      the program's frame of a new surface (its arrays computed and sent, the
//              index lists that only the counts and the method decide kept), then glFinish;
//   turn       a view drag's step: the camera turned, then the program's frame, which draws
//              the arrays kept from the frame before (nothing computed), then glFinish;
//   immediate  the same vertex stream, computed beforehand and laid out flat, sent through
//              immediate-mode calls (glColor3fv, glNormal3fv, glVertex3fv) in the same order,
//              then glFinish: the floor of a frame sent one call a value;
//   reference  the reference renderer of the tests through immediate mode, computing every
//              vertex as it sends it;
//   arrays     computing the frame's arrays alone (the part of the frame done on all cores);
//   resample   one sampling of the grid after a step of the parameter u (the move of a
//              dragged field with "Dynamic change");
//   move       resample plus frame, as one move of a drag of u draws;
//   rangemove  the same for a drag of the x range's end, which moves every grid point;
//   swap       the buffer swap after a frame (glXSwapBuffers then glFinish);
//   axesturn   a turn with the axes on: the turned frame, then the axes box, its ticks and
//              numbers over it (render/axes_overlay.h, glyphs of 8 x 15 pixels), glFinish;
//   axes       the axes alone, drawn over the frame just drawn, then glFinish: their part
//              of a frame with the axes on.
// All of it twice, on two drivers, each in a process of its own: Mesa's software rasteriser
// (llvmpipe) and Mesa's no-op driver (GALLIUM_NOOP=1), which runs the whole OpenGL front end
// and draws nothing: the CPU time that the user of a graphics card pays for a frame. Each
// process sets the C library's allocator as the program does (platform/allocator.h).
// Then the allocator: at 1023 segments on llvmpipe, the start's switches and each
// configuration in a process of its own that draws the program's frames alone, reached as a
// user reaches it (the start's grid, each count typed, each switch pressed), once with the
// program's settings and once with the C library's defaults, whose thresholds follow what the
// process has freed. The "allocator" lines give both figures side by side: the frame, the turn, a
// move of u, the turn's CPU time on the program's own thread (which a loaded machine
// disturbs less than the wall clock), the process's minor page faults in a turn and in a
// move, its kernel time in a turn, and the peak resident set; the "alloc_" ratios give the
// program's settings against the defaults.
// The machine may be shared: every figure is given as the median and the lowest over the
// rounds, with the load average before and after, and the resident set after each grid
// size; first of all the resident set after sampling at 1023 and after the program's own
// frames there (both methods, lighting off and on, three turns each), which is what the
// renderer keeps. Then "ratio NAME VALUE" lines, no-op driver ones prefixed noop_. Run
// under a virtual X server:
// clang-format off
//   xvfb-run -a -s "-noreset -screen 0 1280x1024x24 +extension GLX" bench/bench_frame [ROUNDS [SEGS]]
// clang-format on
// SEGS limits the run to one grid size.
#include "engine/eval.h"
#include "fields/field_table.h"
#include "platform/allocator.h"
#include "plot/plot_state.h"
#include "render/axes_overlay.h"
#include "render/frame_arrays.h"
#include "render/kept_frame.h"
#include "render/render_probes.h"
#include "render/scene.h"
#include "support/block_glyphs.h"
#include "support/frame_calls.h"
#include "support/gl_sink.h"
#include "support/glx_window.h"
#include "support/reference_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace morlaine {
namespace {

// The view's size in the maximised window on a 1280 x 1024 screen.
constexpr int ViewWidth = 1080;
constexpr int ViewHeight = 946;

double Now() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process (every thread: ours, Mesa's and the rasteriser's), or of
// the calling thread with CLOCK_THREAD_CPUTIME_ID: on a machine shared with other work it
// swings far less than the wall clock.
double CpuNow(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The process's minor page faults and its CPU time in the kernel (ms) so far.
struct KernelUse {
    double faults, systemMs;
};
KernelUse KernelNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_minflt),
            double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) * 1e-3};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The stream of a frame, laid out flat: per block its primitive, the colour sent before it
// (if any) and its vertices, each as colour? normal? position.
struct FlatFrame {
    struct Block {
        Primitive primitive;
        bool colourBefore;
        float before[3];
        size_t firstFloat, vertexCount;
    };
    std::vector<Block> blocks;
    std::vector<float> floats;
    bool colours = false, normals = false;
};

// Builds the flat frame from the renderer's stream.
struct FlatteningSink {
    FlatFrame &frame;
    bool pendingColour = false;
    float pending[3] = {};
    bool inBlock = false;
    void Clear() {}
    void ResetModelView() {}
    void Color(float r, float g, float b) {
        if (inBlock) {
            frame.colours = true;
            frame.floats.insert(frame.floats.end(), {r, g, b});
        } else {
            pendingColour = true;
            pending[0] = r, pending[1] = g, pending[2] = b;
        }
    }
    void Normal(float x, float y, float z) {
        frame.normals = true;
        frame.floats.insert(frame.floats.end(), {x, y, z});
    }
    void Vertex(float x, float y, float z) {
        frame.floats.insert(frame.floats.end(), {x, y, z});
        ++frame.blocks.back().vertexCount;
    }
    void Begin(Primitive p) {
        frame.blocks.push_back(
            {p, pendingColour, {pending[0], pending[1], pending[2]}, frame.floats.size(), 0});
        pendingColour = false;
        inBlock = true;
    }
    void End() { inBlock = false; }
};

void DrawFlat(const FlatFrame &frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3fv(FrameWhite);
    const float *p = frame.floats.data();
    for (const FlatFrame::Block &b : frame.blocks) {
        if (b.colourBefore)
            glColor3fv(b.before);
        glBegin(static_cast<GLenum>(b.primitive));
        if (frame.colours && frame.normals) {
            for (size_t v = 0; v < b.vertexCount; ++v, p += 9) {
                glColor3fv(p);
                glNormal3fv(p + 3);
                glVertex3fv(p + 6);
            }
        } else if (frame.colours) {
            for (size_t v = 0; v < b.vertexCount; ++v, p += 6) {
                glColor3fv(p);
                glVertex3fv(p + 3);
            }
        } else {
            for (size_t v = 0; v < b.vertexCount; ++v, p += 3)
                glVertex3fv(p);
        }
        glEnd();
    }
}

struct Config {
    int segs, method;
    bool lighting;
    std::string Suffix() const {
        return std::string(method == 0 ? "strips" : "cells") + (lighting ? "_lit" : "_unlit");
    }
    std::string Name() const { return std::to_string(segs) + "_" + Suffix(); }
};

struct Figure {
    // Wall clock, the process's CPU time, the CPU time of the program's own thread, where
    // the driver's front end runs, and the process's minor page faults and kernel time.
    std::vector<double> v, cpu, thread, faults, system;
    double CpuMed() const { return Median(cpu); }
    double Med() const { return Median(v); }
    double Min() const { return *std::min_element(v.begin(), v.end()); }
    double Lo() const { return Min(); }
    double Hi() const { return *std::max_element(v.begin(), v.end()); }
    void Reserve(size_t n) {
        for (std::vector<double> *f : {&v, &cpu, &thread, &faults, &system})
            f->reserve(n);
    }
};

// Runs work once and adds its figures to f.
template <class Work> void Time(Figure &f, Work &&work) {
    const KernelUse k0 = KernelNow();
    const double t = Now(), c0 = CpuNow(), t0 = CpuNow(CLOCK_THREAD_CPUTIME_ID);
    work();
    f.thread.push_back(CpuNow(CLOCK_THREAD_CPUTIME_ID) - t0);
    const KernelUse k1 = KernelNow();
    f.faults.push_back(k1.faults - k0.faults);
    f.system.push_back(k1.systemMs - k0.systemMs);
    f.cpu.push_back(CpuNow() - c0);
    f.v.push_back(Now() - t);
}

// The program's frame of a new surface (the same heights as a new generation), finished.
void NewSurfaceFrame(PlotState &plot) {
    NewHeightsGeneration(plot);
    SetupGLDraw(plot);
    glFinish();
}

// A fifth of a degree, as a drag of one pixel sideways turns the view, then the frame,
// finished.
void TurnFrame(PlotState &plot) {
    plot.ViewRotZ -= 0.2;
    SetupCamera(plot, ViewWidth, ViewHeight);
    SetupGLDraw(plot);
    glFinish();
}

struct Result {
    Figure frame, turn, immediate, reference, arrays, resample, move, rangemove, swap, axesturn,
        axes;
};

Result Measure(PlotState &plot, const Config &c, int rounds, test::GlxWindow &gl,
               AxesOverlay &axes) {
    plot.Xsegs = plot.Ysegs = c.segs;
    plot.DrawMethod = c.method;
    plot.Lighting = c.lighting;
    plot.ShowFaces = plot.ShowWires = plot.ColourBands = true;
    SampleSurface(plot);
    ApplyDisplaySwitches(plot);
    SetupCamera(plot, ViewWidth, ViewHeight);

    FlatFrame flat;
    {
        FlatteningSink f{flat};
        SetupGLDraw(plot, f);
    }

    Result r;
    const FieldRow &u = *FindField("UEdit");
    const FieldRow &xmax = *FindField("XmaxEdit");
    SetupGLDraw(plot); // warm up
    glFinish();
    const double startRotZ = plot.ViewRotZ;
    for (int round = 0; round < rounds; ++round) {
        Time(r.frame, [&] { NewSurfaceFrame(plot); });
        Time(r.turn, [&] { TurnFrame(plot); });
        Time(r.immediate, [&] {
            DrawFlat(flat);
            glFinish();
        });
        Time(r.reference, [&] {
            GLSink sink;
            reference::SetupGLDraw(plot, sink);
            glFinish();
        });
        Time(r.axesturn, [&] {
            plot.ViewRotZ -= 0.2;
            plot.ShowAxes = true;
            SetupCamera(plot, ViewWidth, ViewHeight);
            SetupGLDraw(plot, &axes);
            glFinish();
            plot.ShowAxes = false;
        });
        Time(r.axes, [&] {
            axes.Draw(plot);
            glFinish();
        });
        Time(r.arrays, [&] { ComputeFrameArrays(plot, c.method == 1); });
        Time(r.swap, [&] {
            gl.SwapBuffers();
            glFinish();
        });
        // Each move is a new value, as a drag's are.
        Time(r.resample, [&] {
            ScrubField(u, plot, StartU + 0.001 * (2 * round + 1));
            SampleSurface(plot);
        });
        Time(r.move, [&] {
            ScrubField(u, plot, StartU + 0.001 * (2 * round + 2));
            SampleSurface(plot);
            SetupGLDraw(plot);
            glFinish();
        });
        Time(r.rangemove, [&] {
            ScrubField(xmax, plot, 10 + 0.001 * (round + 1));
            SampleSurface(plot);
            SetupGLDraw(plot);
            glFinish();
        });
    }
    // The next configuration starts from the same surface and view.
    plot.ViewRotZ = startRotZ;
    SetupCamera(plot, ViewWidth, ViewHeight);
    StoreFieldValue(u, plot, StartU);
    StoreFieldValue(xmax, plot, 10);
    SampleSurface(plot);
    return r;
}

// The peak resident set so far, in MiB (0 when unknown).
double PeakMiB() {
    FILE *f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            std::sscanf(line + 6, "%ld", &kib);
    std::fclose(f);
    return double(kib) / 1024;
}

// The resident set and its peak, in MiB.
void PrintMemory(const char *when) {
    FILE *f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return;
    char line[256];
    std::printf("memory %s:", when);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0 || std::strncmp(line, "VmHWM:", 6) == 0) {
            long kib = 0;
            std::sscanf(line + 6, "%ld", &kib);
            std::printf(" %.5s %.1f MiB", line, double(kib) / 1024);
        }
    std::printf("\n");
    std::fclose(f);
}

std::string LoadAverage() {
    FILE *f = std::fopen("/proc/loadavg", "r");
    char text[128] = "?";
    if (f != nullptr) {
        if (std::fgets(text, sizeof text, f) == nullptr)
            text[0] = '\0';
        std::fclose(f);
    }
    std::string s = text;
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// The words joined by single spaces.
std::string Words(std::initializer_list<std::string_view> words) {
    std::string joined;
    for (const std::string_view w : words) {
        if (!joined.empty())
            joined += ' ';
        joined += w;
    }
    return joined;
}

// The view's window and context opened, the engine started and the program's default
// plot with its formula compiled; null, said on stderr, without an X display with GLX.
std::unique_ptr<PlotState> OpenView(test::GlxWindow &gl) {
    if (!gl.Open(ViewWidth, ViewHeight)) {
        std::fprintf(stderr, "bench_frame: no X display with GLX (run under xvfb-run)\n");
        return nullptr;
    }
    StartEngine();
    auto plot = std::make_unique<PlotState>();
    SetupPlotDefaults(*plot);
    CompileFormula(plot->FormulaText.View(), plot->Code);
    ApplyFixedGLState();
    SetupViewport(ViewWidth, ViewHeight);
    return plot;
}

// One driver's measurements, in this process; ratio names start with prefix.
int RunDriver(int rounds, int onlySegs, const std::string &prefix) {
    test::GlxWindow gl;
    const std::unique_ptr<PlotState> plot = OpenView(gl);
    if (plot == nullptr)
        return 1;
    // Glyphs of the size the window's font gives at scale 1.
    const GlyphAtlas glyphs = test::BlockGlyphs(8, 15, 7);
    AxesOverlay axes;
    axes.UseGlyphs(&glyphs);
    std::printf("renderer %s, %s, %s, view %dx%d, %d rounds, LP_NUM_THREADS=%s\n",
                reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char *>(glGetString(GL_VERSION)),
                CurrentArrayPath() == ArrayPath::BufferObjects ? "buffer objects" : "client arrays",
                ViewWidth, ViewHeight, rounds,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "-");
    PrintMemory("at start");
    // The program's own frames at the largest grid, before anything else the benchmark
    // holds: what the renderer keeps beside the sampled plot.
    if (onlySegs == 0 || onlySegs == 1023) {
        plot->Xsegs = plot->Ysegs = 1023;
        plot->ShowFaces = plot->ShowWires = plot->ColourBands = true;
        SampleSurface(*plot);
        PrintMemory("after sampling at 1023");
        const double rotZ = plot->ViewRotZ;
        for (int method : {0, 1})
            for (bool lighting : {false, true}) {
                plot->DrawMethod = method;
                plot->Lighting = lighting;
                ApplyDisplaySwitches(*plot);
                for (int k = 0; k < 3; ++k)
                    TurnFrame(*plot);
            }
        plot->ViewRotZ = rotZ;
        PrintMemory("after the program's frames at 1023");
    }
    std::printf("%-20s %15s %15s %15s %15s %15s %15s %15s %15s %15s %15s %15s  (ms, "
                "median/lowest)\n",
                "config", "frame", "turn", "immediate", "reference", "arrays", "resample", "move",
                "rangemove", "swap", "axesturn", "axes");
    std::vector<std::pair<Config, Result>> results;
    for (int segs : {1023, 101}) {
        if (onlySegs != 0 && onlySegs != segs)
            continue;
        for (int method : {0, 1})
            for (bool lighting : {false, true}) {
                const Config c{segs, method, lighting};
                const Result r = Measure(*plot, c, rounds, gl, axes);
                std::printf("%-20s", c.Name().c_str());
                for (const Figure *f :
                     {&r.frame, &r.turn, &r.immediate, &r.reference, &r.arrays, &r.resample,
                      &r.move, &r.rangemove, &r.swap, &r.axesturn, &r.axes})
                    std::printf(" %7.2f/%7.2f", f->Med(), f->Min());
                std::printf("\n%-20s", "  cpu (median)");
                for (const Figure *f :
                     {&r.frame, &r.turn, &r.immediate, &r.reference, &r.arrays, &r.resample,
                      &r.move, &r.rangemove, &r.swap, &r.axesturn, &r.axes})
                    std::printf(" %15.3f", f->CpuMed());
                std::printf("\n");
                std::fflush(stdout);
                results.emplace_back(c, r);
            }
        PrintMemory(segs == 1023 ? "after the 1023 frames" : "after the 101 frames");
    }
    const char *p = prefix.c_str();
    for (const auto &[c, r] : results)
        std::printf("ratio %sframe_%s_vs_immediate %.3f\n", p, c.Name().c_str(),
                    r.frame.Med() / r.immediate.Med());
    // A turn against the lowest floor of the run: the immediate-mode floor swings upwards
    // from round to round on the no-op driver (see the README).
    for (const auto &[c, r] : results)
        std::printf("ratio %sturn_%s_vs_immediate %.4f\n", p, c.Name().c_str(),
                    r.turn.Med() / r.immediate.Min());
    for (const auto &[c, r] : results)
        std::printf("ratio %scpu_turn_%s_vs_frame %.3f\n", p, c.Name().c_str(),
                    r.turn.CpuMed() / r.frame.CpuMed());
    for (const auto &[c, r] : results)
        std::printf("ratio %sscrub_move_%s_vs_immediate %.3f\n", p, c.Name().c_str(),
                    r.move.Med() / r.immediate.Med());
    for (const auto &[c, r] : results)
        std::printf("ratio %sscrub_range_move_%s_vs_immediate %.3f\n", p, c.Name().c_str(),
                    r.rangemove.Med() / r.immediate.Med());
    for (const auto &[c, r] : results)
        std::printf("ratio %sreference_%s_vs_immediate %.3f\n", p, c.Name().c_str(),
                    r.reference.Med() / r.immediate.Med());
    for (const auto &[c, r] : results)
        std::printf("ratio %scpu_frame_%s_vs_immediate %.3f\n", p, c.Name().c_str(),
                    r.frame.CpuMed() / r.immediate.CpuMed());
    // The axes: a turn with them against one without, their own CPU time in a frame in ms
    // (at most 1 on the no-op driver), and that time against a frame's (at most 0.02 on
    // llvmpipe at 1023).
    for (const auto &[c, r] : results)
        std::printf("ratio %saxes_turn_%s_vs_turn %.4f\n", p, c.Name().c_str(),
                    r.axesturn.Med() / r.turn.Med());
    for (const auto &[c, r] : results)
        std::printf("ratio %scpu_axes_turn_%s_vs_turn %.4f\n", p, c.Name().c_str(),
                    r.axesturn.CpuMed() / r.turn.CpuMed());
    for (const auto &[c, r] : results)
        std::printf("ratio %scpu_axes_%s_ms %.4f\n", p, c.Name().c_str(), r.axes.CpuMed());
    for (const auto &[c, r] : results)
        std::printf("ratio %scpu_axes_%s_vs_frame %.4f\n", p, c.Name().c_str(),
                    r.axes.CpuMed() / r.frame.CpuMed());
    return 0;
}

// One configuration of the program's own frames at 1023 segments on llvmpipe and nothing
// else, in a process of its own, so that the process allocates as the program does: the C
// library's defaults adapt their thresholds to the blocks a process frees, so the
// benchmark's own large buffers (the flat frame, the reference's stream) or another
// configuration's frames would set them as a program showing this surface never does.
// The configuration is c with faces, wires and bands, or with start the switches the
// program starts with (named "start_1023"). A frame of a new surface, a turn and a move of
// u, round after round; the figure lines give medians (ms; faults, the process's minor page
// faults; system, its kernel time in ms) and the peak resident set (MiB).
int RunAllocator(int rounds, const Config &c, bool start) {
    test::GlxWindow gl;
    const std::unique_ptr<PlotState> plot = OpenView(gl);
    if (plot == nullptr)
        return 1;
    const std::string n = start ? "start_1023" : c.Name();
    const char *name = n.c_str();
    std::printf("renderer %s, %s, %d rounds\n",
                reinterpret_cast<const char *>(glGetString(GL_RENDERER)), name, rounds);
    std::fflush(stdout);
    const FieldRow &u = *FindField("UEdit");
    ApplyDisplaySwitches(*plot);
    SetupCamera(*plot, ViewWidth, ViewHeight);
    auto draw = [&] {
        SetupGLDraw(*plot);
        glFinish();
    };
    // The way a user comes to the configuration: the start's grid drawn, each count typed
    // in turn (the surface sampled and drawn after each), then each switch pressed in turn
    // (drawn after each).
    draw();
    for (int *count : {&plot->Xsegs, &plot->Ysegs}) {
        *count = c.segs;
        SampleSurface(*plot);
        draw();
    }
    if (!start) {
        for (bool *on : {&plot->ShowFaces, &plot->ShowWires, &plot->ColourBands})
            if (!*on) {
                *on = true;
                ApplyDisplaySwitches(*plot);
                draw();
            }
        if (plot->DrawMethod != c.method) {
            plot->DrawMethod = c.method;
            draw();
        }
        if (plot->Lighting != c.lighting) {
            plot->Lighting = c.lighting;
            ApplyDisplaySwitches(*plot);
            draw();
        }
    }
    Figure frame, turn, move;
    for (Figure *f : {&frame, &turn, &move})
        f->Reserve(size_t(rounds));
    for (int round = 0; round < rounds; ++round) {
        Time(frame, [&] { NewSurfaceFrame(*plot); });
        Time(turn, [&] { TurnFrame(*plot); });
        Time(move, [&] {
            ScrubField(u, *plot, StartU + 0.001 * (round + 1));
            SampleSurface(*plot);
            SetupGLDraw(*plot);
            glFinish();
        });
    }
    std::printf("figure frame_%s %.3f\nfigure turn_%s %.3f\nfigure move_%s %.3f\n", name,
                frame.Med(), name, turn.Med(), name, move.Med());
    std::printf("figure thread_cpu_turn_%s %.3f\nfigure faults_turn_%s %.0f\n"
                "figure system_ms_turn_%s %.3f\nfigure faults_move_%s %.0f\n"
                "figure peak_%s %.1f\n",
                name, Median(turn.thread), name, Median(turn.faults), name, Median(turn.system),
                name, Median(move.faults), name, PeakMiB());
    return 0;
}

} // namespace
} // namespace morlaine

// Without options: runs itself once per driver, and once per configuration at 1023 and
// allocator (the program's settings, the C library's defaults), and prints all, the ratio
// lines last.
int main(int argc, char **argv) {
    using namespace morlaine;
    // --allocator program|defaults ROUNDS (start | METHOD LIGHTING): one configuration at
    // 1023, the start's switches or faces, wires and bands by the method and lighting.
    if (argc > 4 && std::strcmp(argv[1], "--allocator") == 0) {
        if (std::strcmp(argv[2], "defaults") != 0 && !platform::KeepFreedMemory())
            std::printf("the C library refused an allocator setting\n");
        const bool start = std::strcmp(argv[4], "start") == 0;
        if (!start && argc < 6)
            return 1;
        return RunAllocator(
            std::max(1, std::atoi(argv[3])),
            Config{1023, start ? 0 : std::atoi(argv[4]), !start && std::atoi(argv[5]) != 0}, start);
    }
    if (argc > 1 && std::strcmp(argv[1], "--driver") == 0) {
        if (!platform::KeepFreedMemory())
            std::printf("the C library refused an allocator setting\n");
        const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
        const int onlySegs = argc > 4 ? std::atoi(argv[4]) : 0;
        return RunDriver(rounds, onlySegs,
                         argc > 2 && std::strcmp(argv[2], "noop") == 0 ? "noop_" : "");
    }
    const std::string rounds = argc > 1 ? argv[1] : "7", segs = argc > 2 ? argv[2] : "0";
    std::printf("load average before: %s\n", LoadAverage().c_str());
    std::vector<std::string> ratios;
    struct Child {
        std::string Title, Environment, Arguments, Allocator;
    };
    std::vector<Child> children = {
        {"llvmpipe", "", Words({"--driver", "llvmpipe", rounds, segs}), ""}};
    // The start's switches and each configuration at 1023, each in a process of its own, the
    // two allocators one after the other.
    if (segs == "0" || segs == "1023") {
        std::vector<std::pair<std::string, std::string>> allocatorRuns = {
            {"the start's switches", "start"}};
        for (int method : {0, 1})
            for (int lighting : {0, 1})
                allocatorRuns.emplace_back(
                    Config{1023, method, lighting != 0}.Suffix(),
                    Words({std::to_string(method), std::to_string(lighting)}));
        for (const auto &[title, arguments] : allocatorRuns)
            for (const std::string_view allocator : {"program", "defaults"}) {
                std::string heading = "llvmpipe at 1023, ";
                heading.append(title).append(", the program's frames alone, ");
                heading.append(allocator == "program" ? "the program's allocator settings"
                                                      : "the C library's allocator defaults");
                children.push_back({heading, "",
                                    Words({"--allocator", allocator, rounds, arguments}),
                                    std::string(allocator)});
            }
    }
    children.push_back({"noop", "GALLIUM_NOOP=1 ", Words({"--driver", "noop", rounds, segs}), ""});
    // The figure lines of the allocator processes, by allocator.
    std::map<std::string, std::map<std::string, double>> figures;
    for (const Child &c : children) {
        std::string command = c.Environment;
        command.append("'").append(argv[0]).append("' ").append(c.Arguments);
        std::printf("== %s\n", c.Title.c_str());
        std::fflush(stdout);
        FILE *child = popen(command.c_str(), "r");
        if (child == nullptr)
            return 1;
        char line[512];
        while (std::fgets(line, sizeof line, child) != nullptr) {
            char name[128];
            double value = 0;
            if (std::strncmp(line, "ratio ", 6) == 0) {
                ratios.emplace_back(line);
            } else if (std::sscanf(line, "figure %127s %lf", name, &value) == 2) {
                figures[c.Allocator][name] = value;
            } else {
                std::fputs(line, stdout);
            }
        }
        if (pclose(child) != 0)
            return 1;
        std::printf("load average after: %s\n", LoadAverage().c_str());
    }
    for (const std::string &r : ratios)
        std::fputs(r.c_str(), stdout);
    // The program's allocator settings against the C library's defaults, on llvmpipe.
    const auto &kept = figures["program"];
    const auto &defaults = figures["defaults"];
    // Both figures side by side first (ms, MiB, faults), then their ratios.
    for (const auto &[name, value] : defaults) {
        const auto found = kept.find(name);
        if (found != kept.end())
            std::printf("allocator %-34s program %10.3f  defaults %10.3f\n", name.c_str(),
                        found->second, value);
    }
    for (const auto &[name, value] : defaults) {
        const auto found = kept.find(name);
        if (found != kept.end() && value > 0)
            std::printf("ratio alloc_%s_program_vs_defaults %.3f\n", name.c_str(),
                        found->second / value);
    }
    return 0;
}
