// The picture of a frame sent as arrays against the reference renderer's immediate-mode
// calls, byte for byte in glReadPixels on Mesa's software driver: both draw methods, every
// flag combination, grid shapes up to the largest, NaN and infinite heights, reversed ranges
// and an inverted clamp; on buffer objects and on client arrays, with and without
// multi-draw calls; a buffer upload that fails; and kept frames, against every input of
// their key and against turns of the camera. After every frame the OpenGL state is
// the one the next frame expects. Needs an X display with GLX (run under xvfb-run).
#include "engine/eval.h"
#include "render/frame_arrays.h"
#include "render/kept_frame.h"
#include "render/render_probes.h"
#include "render/scene.h"
#include "support/gl_sink.h"
#include "support/glx_suite.h"
#include "support/reference_renderer.h"
#include "support/render_grid.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace morlaine {
namespace {

using test::Ranges;
using test::Shape;

// An odd, non-square view.
constexpr int Width = 301, Height = 223;

// What a frame leaves: its pixels and the state the next frame and other drawing read.
struct Outcome {
    std::vector<uint8_t> pixels;
    float colour[4] = {}, normal[3] = {};
};

Outcome Read() {
    Outcome o;
    o.pixels.resize(size_t(Width) * Height * 4);
    glFinish();
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, o.pixels.data());
    glGetFloatv(GL_CURRENT_COLOR, o.colour);
    glGetFloatv(GL_CURRENT_NORMAL, o.normal);
    return o;
}

bool SameBits(const float *a, const float *b, int n) {
    return std::memcmp(a, b, sizeof(float) * size_t(n)) == 0;
}

// Heights with NaNs of both signs, infinities and huge values scattered among smooth ones,
// as a new surface: the frames of one test case on several paths draw kept arrays.
void FillHeights(PlotState &p) {
    test::FillHeights(
        p,
        [](int i, int j) {
            return static_cast<float>(6.5 * std::sin(0.21 * i + 0.05 * j * j / 7.0) +
                                      0.02 * (i - 2 * j) + (i % 7 == 0 ? 4.25 : 0.0));
        },
        89);
    NewHeightsGeneration(p);
}

const Ranges Plain{"plain", -10, 10, -10, 10, -10, 10, 1};
const Ranges RangeCases[] = {
    Plain,
    {"reversed", 8, -9, 10, -7, -6, 9, 0.8},
    {"clampInverted", -10, 10, -10, 10, 4, -4, 1.5},
};

// The ways a frame can reach OpenGL, all available on Mesa.
struct Path {
    const char *name;
    bool buffers, multiDraw, mapRange = true;
};
const Path EveryPath[] = {{"buffers", true, true},
                          {"buffers one call a primitive", true, false},
                          {"buffers given storage by glBufferData", true, true, false},
                          {"client arrays", false, true},
                          {"client arrays one call a primitive", false, false}};

class RenderPixels : public test::GlxSuite<Width, Height> {
protected:
    static void TearDownTestSuite() {
        LimitArrayPath(true, true);
        GlxSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(Opened()) << "no X display with GLX";
        FillHeights(p);
    }
    void TearDown() override { LimitArrayPath(true, true); }

    void Apply(const Ranges &r, Shape s, int method, int flags) {
        test::ApplyRanges(p, r);
        test::ApplyShape(p, s);
        test::SetFlags(p, method, flags);
        ApplyDisplaySwitches(p);
        SetupCamera(p, Width, Height);
    }

    std::string Describe(const Ranges &r, const Path &path) const {
        return test::Describe(p, r.name) + " on " + path.name;
    }

    static Outcome Reference(const PlotState &plot) {
        GLSink sink;
        reference::SetupGLDraw(plot, sink);
        return Read();
    }

    // The program's frame on the given path against the reference's outcome.
    void ExpectSame(const Outcome &expected, const Path &path, const std::string &what) {
        LimitArrayPath(path.buffers, path.multiDraw, path.mapRange);
        SetupGLDraw(p);
        const Outcome actual = Read();
        ExpectCleanState(what);
        ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
        size_t differing = 0, first = 0;
        for (size_t k = 0; k < actual.pixels.size(); ++k)
            if (actual.pixels[k] != expected.pixels[k] && differing++ == 0)
                first = k;
        EXPECT_EQ(differing, 0u) << what << ": first at pixel " << first / 4 % Width << ","
                                 << first / 4 / Width;
        EXPECT_TRUE(SameBits(actual.colour, expected.colour, 4)) << what << ": current colour";
        EXPECT_TRUE(SameBits(actual.normal, expected.normal, 3)) << what << ": current normal";
    }

    static void ExpectCleanState(const std::string &what) {
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << what;
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY)) << what;
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << what;
        GLint bound[2] = {-1, -1};
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound[0]);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound[1]);
        EXPECT_EQ(bound[0], 0) << what;
        EXPECT_EQ(bound[1], 0) << what;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
    }

    std::unique_ptr<PlotState> owner = std::make_unique<PlotState>();
    PlotState &p = *owner;
};

// On Mesa the context has buffers and multi-draw calls, as OpenGL 1.5 or, with
// MESA_GL_VERSION_OVERRIDE below 1.5, as extensions of an older version.
TEST_F(RenderPixels, ThePathIsChosenWhenTheContextIsMade) {
    EXPECT_EQ(CurrentArrayPath(), ArrayPath::BufferObjects)
        << reinterpret_cast<const char *>(glGetString(GL_VERSION));
    EXPECT_TRUE(MultiDrawAvailable());
}

TEST_F(RenderPixels, SmallGridsEveryFlagRangeAndPath) {
    const Shape shapes[] = {{10, 10}, {37, 11}, {10, 23}};
    for (const Ranges &r : RangeCases)
        for (const Shape s : shapes)
            for (int method : {0, 1})
                for (int flags = 0; flags < 16; ++flags) {
                    Apply(r, s, method, flags);
                    const Outcome expected = Reference(p);
                    for (const Path &path : EveryPath) {
                        ExpectSame(expected, path, Describe(r, path));
                        if (HasFatalFailure())
                            return;
                    }
                }
}

TEST_F(RenderPixels, LargestGridEveryFlag) {
    for (int method : {0, 1})
        for (int flags = 0; flags < 16; ++flags) {
            Apply(Plain, {MaxSegs, MaxSegs}, method, flags);
            const Outcome expected = Reference(p);
            for (const Path &path : {EveryPath[0], EveryPath[3]})
                ExpectSame(expected, path, Describe(Plain, path));
        }
}

// A buffer that cannot be had, whichever of the frame's uploads it is: that frame comes
// from client arrays with the same picture, and the next frame fills its buffers again.
// Every case has counts of its own, so that all five buffers are uploaded.
TEST_F(RenderPixels, AFailedBufferUploadSendsThatFrameFromClientArrays) {
    for (int method : {0, 1}) {
        for (int skip = 0; skip < 5; ++skip) {
            Apply(RangeCases[1], {40 + skip, 27}, method, 15);
            const Outcome expected = Reference(p);
            FailBufferUpload(skip);
            ExpectSame(expected, EveryPath[0], "upload " + std::to_string(skip) + " failing");
            ExpectSame(expected, EveryPath[0], "the frame after");
        }
        // A new surface of the same counts: the attribute buffers keep their sizes and are
        // mapped with invalidation, the index lists of the strips stay.
        for (int skip = 0; skip < 3; ++skip) {
            NewHeightsGeneration(p);
            const Outcome expected = Reference(p);
            FailBufferUpload(skip);
            ExpectSame(expected, EveryPath[0], "same sizes, upload " + std::to_string(skip));
            ExpectSame(expected, EveryPath[0], "same sizes, the frame after");
        }
    }
    FailBufferUpload(-1);
}

// The kept frame: every input of its key changed alone, from a frame drawn just before,
// computes the frame's arrays once and gives the reference picture; the camera changed alone
// computes nothing and gives the picture a fresh computation gives. The heights come from
// the sampler, whose every run is a new surface (the formula draws random numbers).
struct KeyChange {
    const char *name;
    void (*apply)(PlotState &);
};

const KeyChange KeyChanges[] = {
    {"heights through a resample", [](PlotState &p) { SampleSurface(p); }},
    {"Xmin", [](PlotState &p) { p.Xmin = -9.5; }},
    {"Xmax", [](PlotState &p) { p.Xmax = 11; }},
    {"Ymin", [](PlotState &p) { p.Ymin = -10.25; }},
    {"Ymax", [](PlotState &p) { p.Ymax = 9; }},
    {"Zmin", [](PlotState &p) { p.Zmin = -0.5; }},
    {"Zmax", [](PlotState &p) { p.Zmax = 0.75; }},
    {"Zscale", [](PlotState &p) { p.Zscale = 1.5; }},
    {"Xsegs", [](PlotState &p) { p.Xsegs = 41; }},
    {"Ysegs", [](PlotState &p) { p.Ysegs = 26; }},
    {"both counts swapped, same sizes", [](PlotState &p) { p.Xsegs = 27, p.Ysegs = 40; }},
    {"method", [](PlotState &p) { p.DrawMethod = 1 - p.DrawMethod; }},
    {"faces", [](PlotState &p) { p.ShowFaces = !p.ShowFaces; }},
    {"wires", [](PlotState &p) { p.ShowWires = !p.ShowWires; }},
    {"bands", [](PlotState &p) { p.ColourBands = !p.ColourBands; }},
    {"lighting", [](PlotState &p) { p.Lighting = !p.Lighting; }},
};

class KeptFramePixels : public RenderPixels {
protected:
    void SetUp() override {
        RenderPixels::SetUp();
        StartEngine();
        SetupPlotDefaults(p);
        CompileFormula("x*y/20+rnd(3)", p.Code);
        ASSERT_EQ(Engine.EvalStatus, 0);
    }
    // The base: 40 x 27, faces, wires, bands and lighting, with the given method and a new
    // surface.
    void Base(int method) {
        Apply(Plain, {40, 27}, method, 15);
        SampleSurface(p);
    }
    // The frame on the path, its arrays computed `fills` times, against the reference.
    void ExpectFrame(const Path &path, uint64_t fills, const std::string &what) {
        const Outcome expected = Reference(p);
        const uint64_t before = FrameFills();
        ExpectSame(expected, path, what);
        EXPECT_EQ(FrameFills() - before, fills) << what;
    }
};

TEST_F(KeptFramePixels, EachInputOfTheKeyChangedAloneComputesTheFrameOnceAndShowsIt) {
    for (const Path &path : EveryPath)
        for (int method : {0, 1})
            for (const KeyChange &change : KeyChanges) {
                const std::string what = std::string(change.name) + " on " + path.name +
                                         " from method " + std::to_string(method);
                Base(method);
                ExpectFrame(path, 1, what + ", the frame before");
                change.apply(p);
                ApplyDisplaySwitches(p);
                SetupCamera(p, Width, Height);
                ExpectFrame(path, 1, what);
                ExpectFrame(path, 0, what + ", drawn again");
                if (HasFatalFailure())
                    return;
            }
}

TEST_F(KeptFramePixels, ACameraChangeComputesNothingAndShowsWhatAFreshFrameShows) {
    for (const Path &path : EveryPath)
        for (int method : {0, 1}) {
            const std::string what =
                std::string("on ") + path.name + " method " + std::to_string(method);
            Base(method);
            ExpectFrame(path, 1, what + ", the first frame");
            for (const double turn : {10.0, -35.0, 200.0}) {
                p.ViewRotZ += turn, p.ViewRotX -= turn / 4, p.ViewDist += turn / 20;
                SetupCamera(p, Width, Height);
                ExpectFrame(path, 0, what + ", turned");
                const Outcome kept = Read();
                // The same surface under a new generation: computed afresh.
                NewHeightsGeneration(p);
                ExpectFrame(path, 1, what + ", computed afresh");
                EXPECT_EQ(Read().pixels, kept.pixels) << what;
            }
            // A smaller viewport, as a resize gives.
            SetupViewport(Width / 2, Height);
            SetupCamera(p, Width / 2, Height);
            ExpectFrame(path, 0, what + ", in a narrower viewport");
            SetupViewport(Width, Height);
        }
}

// A frame of the sink's call stream between two frames of OpenGL overwrites the scratch the
// client arrays are kept in; the next frame of OpenGL shows its own surface, not that one.
TEST_F(KeptFramePixels, AFrameComputedForAnotherPlotIsNotDrawnForThisOne) {
    auto other = std::make_unique<PlotState>();
    for (const Path &path : EveryPath) {
        Base(0);
        ExpectFrame(path, 1, std::string("first on ") + path.name);
        *other = p;
        for (int i = 0; i <= other->Xsegs; ++i)
            for (int j = 0; j <= other->Ysegs; ++j)
                other->Heights[i][j] = -other->Heights[i][j];
        NewHeightsGeneration(*other);
        ComputeFrameArrays(*other, false);
        ExpectFrame(path, path.buffers ? 0 : 1, std::string("after another on ") + path.name);
    }
}

} // namespace
} // namespace morlaine
