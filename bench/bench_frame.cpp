// One frame of the default surface as the user meets it: a real OpenGL context (GLX on the
// X display, Mesa), a window of the program's view size, faces and wires with colour bands,
// lighting off and on, both draw methods, 1023 and 101 segments a side. Measured side by
// side, round after round, in one run:
//   frame  the renderer's frame through the OpenGL sink, then glFinish;
//   floor  the same vertex stream, computed beforehand and laid out flat, sent through the
//          same immediate-mode calls (glColor3fv, glNormal3fv, glVertex3fv) in the same
//          order, then glFinish: the cost of the submission itself;
//   prep   computing the stream into a sink that only stores it;
//   attrs  computing the frame's vertex attributes alone (the part of prep done on all cores);
//   old, old_prep  the same as frame and prep for the reference renderer of the tests, which
//          computes every vertex as it sends it (the renderer before its attributes were
//          computed ahead), measured alongside for a before/after in one run;
//   resample  one sampling of the grid (the move of a dragged field with "Dynamic change");
//   move   resample plus frame, as one field-drag move draws;
//   swap   the buffer swap after a frame (glXSwapBuffers then glFinish).
// The machine may be shared: every figure is given as the median and the lowest over the
// rounds, and the ratios' spread as the lowest and highest per-round ratio. Then "ratio NAME VALUE"
// lines. Run under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" bench/bench_frame [ROUNDS [SEGS]]
// SEGS limits the run to one grid size.
#include "engine/eval.h"
#include "plot/plot_state.h"
#include "render/scene.h"
#include "render/surface_renderer.h"
#include "tests/render/reference_renderer.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// CPU time of the whole process (every thread: ours, Mesa's and the rasteriser's): on a
// machine shared with other work it swings far less than the wall clock.
double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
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

// Stores the stream into memory sized once (the prep measurement and the floor's layout).
struct StoringSink {
    float *out = nullptr;
    size_t calls = 0;
    void Clear() { ++calls; }
    void ResetModelView() { ++calls; }
    void Color(float r, float g, float b) {
        out[0] = r, out[1] = g, out[2] = b;
        out += 3;
    }
    void Normal(float x, float y, float z) {
        out[0] = x, out[1] = y, out[2] = z;
        out += 3;
    }
    void Vertex(float x, float y, float z) {
        out[0] = x, out[1] = y, out[2] = z;
        out += 3;
    }
    void Begin(Primitive p) { calls += static_cast<size_t>(p); }
    void End() { ++calls; }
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
    glColor3f(1, 1, 1);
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

struct Gl {
    Display *display = nullptr;
    Window window = 0;
    GLXContext context = nullptr;

    bool Open() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        int attributes[] = {
            GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
            8,        GLX_DEPTH_SIZE,   24,           None};
        XVisualInfo *visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (visual == nullptr)
            return false;
        const Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes wa{};
        wa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        window = XCreateWindow(display, root, 0, 0, ViewWidth, ViewHeight, 0, visual->depth,
                               InputOutput, visual->visual, CWColormap, &wa);
        XMapWindow(display, window);
        XSync(display, False);
        context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        return context != nullptr && glXMakeCurrent(display, window, context);
    }
};

struct Config {
    int segs, method;
    bool lighting;
    std::string Suffix() const {
        return std::string(method == 0 ? "strips" : "cells") + (lighting ? "_lit" : "_unlit");
    }
    std::string Name() const { return std::to_string(segs) + "_" + Suffix(); }
};

struct Figure {
    std::vector<double> v, cpu;
    double CpuMed() const { return Median(cpu); }
    double Med() const { return Median(v); }
    double Min() const { return *std::min_element(v.begin(), v.end()); }
    double Lo() const { return Min(); }
    double Hi() const { return *std::max_element(v.begin(), v.end()); }
};

struct Result {
    Figure frame, floor, prep, attrs, old, oldPrep, resample, move, swap;
    Figure frameRatio, moveRatio, oldRatio, frameCpuRatio, oldCpuRatio;
};

Result Measure(PlotState &plot, const Config &c, Gl &gl, int rounds) {
    plot.Xsegs = plot.Ysegs = c.segs;
    plot.DrawMethod = c.method;
    plot.Lighting = c.lighting;
    plot.ShowFaces = plot.ShowWires = plot.ColourBands = true;
    SampleSurface(plot);
    if (c.lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    SetupCamera(plot, ViewWidth, ViewHeight);

    FlatFrame flat;
    {
        FlatteningSink f{flat};
        SetupGLDraw(plot, f);
    }
    std::unique_ptr<float[]> store(new float[flat.floats.size() + 64]);

    Result r;
    auto time = [](Figure &f, auto &&work) {
        const double t = Now(), c0 = CpuNow();
        work();
        f.cpu.push_back(CpuNow() - c0);
        f.v.push_back(Now() - t);
    };
    SetupGLDraw(plot); // warm up
    glFinish();
    for (int round = 0; round < rounds; ++round) {
        time(r.frame, [&] {
            SetupGLDraw(plot);
            glFinish();
        });
        time(r.floor, [&] {
            DrawFlat(flat);
            glFinish();
        });
        time(r.old, [&] {
            GLSink sink;
            reference::SetupGLDraw(plot, sink);
            glFinish();
        });
        time(r.prep, [&] {
            StoringSink sink{store.get()};
            SetupGLDraw(plot, sink);
        });
        time(r.oldPrep, [&] {
            StoringSink sink{store.get()};
            reference::SetupGLDraw(plot, sink);
        });
        time(r.attrs, [&] { ComputeFrameAttributes(plot, c.method == 1); });
        time(r.swap, [&] {
            glXSwapBuffers(gl.display, gl.window);
            glFinish();
        });
        time(r.resample, [&] { SampleSurface(plot); });
        time(r.move, [&] {
            SampleSurface(plot);
            SetupGLDraw(plot);
            glFinish();
        });
        r.frameRatio.v.push_back(r.frame.v.back() / r.floor.v.back());
        r.oldRatio.v.push_back(r.old.v.back() / r.floor.v.back());
        r.frameCpuRatio.v.push_back(r.frame.cpu.back() / r.floor.cpu.back());
        r.oldCpuRatio.v.push_back(r.old.cpu.back() / r.floor.cpu.back());
        r.moveRatio.v.push_back(r.move.v.back() / (r.floor.v.back() + r.resample.v.back()));
    }
    return r;
}

} // namespace
} // namespace morlaine

int main(int argc, char **argv) {
    using namespace morlaine;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    Gl gl;
    if (!gl.Open()) {
        std::fprintf(stderr, "bench_frame: no X display with GLX (run under xvfb-run)\n");
        return 1;
    }
    std::printf("renderer %s, view %dx%d, %d rounds, LP_NUM_THREADS=%s MESA_GLTHREAD=%s\n",
                reinterpret_cast<const char *>(glGetString(GL_RENDERER)), ViewWidth, ViewHeight,
                rounds, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "-",
                std::getenv("MESA_GLTHREAD") ? std::getenv("MESA_GLTHREAD") : "-");
    StartEngine();
    auto plot = std::make_unique<PlotState>();
    SetupPlotDefaults(*plot);
    CompileFormula(plot->FormulaText.View(), plot->Code);
    ApplyFixedGLState();
    SetupViewport(ViewWidth, ViewHeight);

    std::printf("%-20s %15s %15s %15s %15s %15s %13s %13s %13s %11s  (ms, median/lowest)\n",
                "config", "frame", "floor", "old", "prep", "old_prep", "attrs", "resample", "move",
                "swap");
    std::vector<std::pair<Config, Result>> results;
    const int onlySegs = argc > 2 ? std::atoi(argv[2]) : 0;
    for (int segs : {1023, 101})
        if (onlySegs == 0 || onlySegs == segs)
            for (int method : {0, 1})
                for (bool lighting : {false, true}) {
                    const Config c{segs, method, lighting};
                    const Result r = Measure(*plot, c, gl, rounds);
                    std::printf("%-20s", c.Name().c_str());
                    for (const Figure *f : {&r.frame, &r.floor, &r.old, &r.prep, &r.oldPrep,
                                            &r.attrs, &r.resample, &r.move, &r.swap})
                        std::printf(" %7.2f/%7.2f", f->Med(), f->Min());
                    std::printf("\n%-20s", "  cpu (median)");
                    for (const Figure *f : {&r.frame, &r.floor, &r.old, &r.prep, &r.oldPrep,
                                            &r.attrs, &r.resample, &r.move, &r.swap})
                        std::printf(" %15.2f", f->CpuMed());
                    std::printf("\n%-20s frame/floor %.3f..%.3f  old/floor %.3f..%.3f  "
                                "move/(floor+resample) %.3f..%.3f  cpu frame/floor %.3f..%.3f  "
                                "cpu old/floor %.3f..%.3f\n",
                                "", r.frameRatio.Lo(), r.frameRatio.Hi(), r.oldRatio.Lo(),
                                r.oldRatio.Hi(), r.moveRatio.Lo(), r.moveRatio.Hi(),
                                r.frameCpuRatio.Lo(), r.frameCpuRatio.Hi(), r.oldCpuRatio.Lo(),
                                r.oldCpuRatio.Hi());
                    std::fflush(stdout);
                    results.emplace_back(c, r);
                }
    // Ratios of the medians.
    for (const auto &[c, r] : results)
        std::printf("ratio frame_%d_vs_floor_%s %.3f\n", c.segs, c.Suffix().c_str(),
                    r.frame.Med() / r.floor.Med());
    for (const auto &[c, r] : results)
        std::printf("ratio old_frame_%d_vs_floor_%s %.3f\n", c.segs, c.Suffix().c_str(),
                    r.old.Med() / r.floor.Med());
    for (const auto &[c, r] : results)
        std::printf("ratio cpu_frame_%d_vs_floor_%s %.3f\n", c.segs, c.Suffix().c_str(),
                    r.frame.CpuMed() / r.floor.CpuMed());
    for (const auto &[c, r] : results)
        std::printf("ratio cpu_old_frame_%d_vs_floor_%s %.3f\n", c.segs, c.Suffix().c_str(),
                    r.old.CpuMed() / r.floor.CpuMed());
    for (const auto &[c, r] : results)
        if (c.segs == 1023)
            std::printf("ratio prep_1023_share_%s %.3f\n", c.Suffix().c_str(),
                        r.prep.Med() / r.frame.Med());
    for (const auto &[c, r] : results)
        if (c.segs == 1023)
            std::printf("ratio old_prep_1023_share_%s %.3f\n", c.Suffix().c_str(),
                        r.oldPrep.Med() / r.old.Med());
    for (const auto &[c, r] : results)
        if (c.segs == 1023)
            std::printf("ratio scrub_move_1023_vs_floor%s%s %.3f\n",
                        c.method == 0 && !c.lighting ? "" : "_",
                        c.method == 0 && !c.lighting ? "" : c.Suffix().c_str(),
                        r.move.Med() / (r.floor.Med() + r.resample.Med()));
    for (const auto &[c, r] : results)
        if (c.segs == 1023)
            std::printf("ratio cpu_scrub_move_1023_vs_floor_%s %.3f\n", c.Suffix().c_str(),
                        r.move.CpuMed() / (r.floor.CpuMed() + r.resample.CpuMed()));
    return 0;
}
