// The renderer's call stream against the reference renderer that computes every vertex as
// it sends it: every call and every argument, bit for bit, for both draw methods (and one
// that draws nothing), every flag combination, grid shapes from the smallest to the largest,
// NaN and infinite heights, reversed and empty ranges, odd clamps and scales; on one thread
// and on all. The portable build runs it on the plain code.
#include "cpu/vector_code.h"
#include "cpu/workers.h"
#include "render/frame_arrays.h"
#include "support/frame_calls.h"
#include "support/reference_renderer.h"
#include "support/render_grid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace morlaine {
namespace {

using test::ApplyRanges;
using test::Describe;
using test::Ranges;
using test::SetFlags;
using test::Shape;

struct Word {
    uint32_t kind, a, b, c;
    bool operator==(const Word &) const = default;
};

// The sink's calls as words: the call and its arguments' bits, handed to Store::Put.
template <class Store> struct StreamSink : Store {
    void Put(uint32_t kind, float a = 0, float b = 0, float c = 0) {
        Store::Put({kind, std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b),
                    std::bit_cast<uint32_t>(c)});
    }
    void Clear() { Put(1); }
    void ResetModelView() { Put(2); }
    void Color(float r, float g, float b) { Put(3, r, g, b); }
    void Normal(float x, float y, float z) { Put(4, x, y, z); }
    void Vertex(float x, float y, float z) { Put(5, x, y, z); }
    void Begin(Primitive p) { Put(6 + static_cast<uint32_t>(p)); }
    void End() { Put(100); }
};

// Every word kept.
struct WordStore {
    std::vector<Word> words;
    void Put(const Word &w) { words.push_back(w); }
};
using WordSink = StreamSink<WordStore>;

// The words folded into a count and a 64-bit hash, for grids too large to record.
struct HashStore {
    uint64_t hash = 1469598103934665603ull, count = 0;
    void Mix(uint32_t w) { hash = (hash ^ w) * 1099511628211ull; }
    void Put(const Word &w) {
        ++count;
        Mix(w.kind), Mix(w.a), Mix(w.b), Mix(w.c);
    }
};
using HashSink = StreamSink<HashStore>;

// Heights with every kind of value: smooth, steep, above and below the clamp, negative,
// quiet NaNs of both signs, infinities. Scattered so that every cell sees some.
void FillHeights(PlotState &p, bool specials) {
    test::FillHeights(
        p,
        [](int i, int j) {
            return static_cast<float>(7.5 * std::sin(0.37 * i + 0.11 * j * j) + 0.05 * (i - j) +
                                      (i % 5 == 0 ? 13.25 : 0.0));
        },
        specials ? 97 : 0);
}

const Ranges RangeCases[] = {
    {"plain", -10, 10, -10, 10, -10, 10, 1},
    {"reversed", 3, -2, 5, -1.5, -4, 6, 0.7},
    {"emptyX", 2, 2, -1, 1, -10, 10, 1},
    {"emptyBoth", 0, 0, 0, 0, -1, 1, 2},
    {"clampInverted", -1, 1, -1, 1, 5, -5, 1},
    {"clampNaN", -1, 1, -1, 1, std::nan(""), 3, 1},
    {"scaleNegative", -3, 7, 0.25, 9, -2, 2, -3.5},
    {"scaleZero", -1, 1, -1, 1, -1, 1, 0},
    {"scaleInfinite", -1, 1, -1, 1, -1, 1, std::numeric_limits<double>::infinity()},
};

const Shape SmallShapes[] = {{10, 10}, {10, 11}, {11, 10}, {13, 17}, {40, 37}, {17, 10}};

// Full records compared word by word: the first difference is reported.
void ExpectSameRecorded(const PlotState &p, const std::string &what) {
    WordSink expected, actual;
    reference::SetupGLDraw(p, expected);
    SetupGLDraw(p, actual);
    ASSERT_EQ(actual.words.size(), expected.words.size()) << what;
    for (size_t k = 0; k < expected.words.size(); ++k) {
        const Word &e = expected.words[k], &a = actual.words[k];
        ASSERT_TRUE(a == e) << what << ": call " << k << " is (" << a.kind << std::hex << ", "
                            << a.a << ", " << a.b << ", " << a.c << "), expected (" << e.kind
                            << ", " << e.a << ", " << e.b << ", " << e.c << ")";
    }
}

void ExpectSameHashed(const PlotState &p, const std::string &what) {
    HashSink expected, actual;
    reference::SetupGLDraw(p, expected);
    SetupGLDraw(p, actual);
    EXPECT_EQ(actual.count, expected.count) << what;
    EXPECT_EQ(actual.hash, expected.hash) << what;
}

// How many threads.
struct Path {
    const char *name;
    bool oneThread;
};

class FrameStream : public testing::TestWithParam<Path> {
protected:
    void SetUp() override { cpu::LimitWorkers(GetParam().oneThread ? 1 : cpu::WorkerCount()); }
    void TearDown() override { cpu::LimitWorkers(cpu::WorkerCount()); }
    std::unique_ptr<PlotState> owner = std::make_unique<PlotState>();
    PlotState &p = *owner;
};

TEST_P(FrameStream, SmallGridsEveryFlagRangeAndShape) {
    for (bool specials : {false, true}) {
        FillHeights(p, specials);
        for (const Ranges &r : RangeCases) {
            ApplyRanges(p, r);
            for (const Shape &s : SmallShapes) {
                p.Xsegs = s.xsegs, p.Ysegs = s.ysegs;
                for (int method : {0, 1, 2})
                    for (int flags = 0; flags < 16; ++flags) {
                        SetFlags(p, method, flags);
                        ExpectSameRecorded(p, Describe(p, r.name));
                        if (HasFatalFailure())
                            return;
                    }
            }
        }
    }
}

// Grids large enough to be shared among threads, in columns that do not divide evenly.
TEST_P(FrameStream, SharedGridsEveryFlag) {
    FillHeights(p, true);
    for (const Ranges &r : {RangeCases[0], RangeCases[1], RangeCases[6]}) {
        ApplyRanges(p, r);
        for (const Shape &s : {Shape{150, 131}, Shape{257, 64}}) {
            p.Xsegs = s.xsegs, p.Ysegs = s.ysegs;
            for (int method : {0, 1})
                for (int flags = 0; flags < 16; ++flags) {
                    SetFlags(p, method, flags);
                    ExpectSameHashed(p, Describe(p, r.name));
                }
        }
    }
}

TEST_P(FrameStream, LargestGridEverythingDrawn) {
    FillHeights(p, true);
    ApplyRanges(p, RangeCases[0]);
    p.Xsegs = p.Ysegs = MaxSegs;
    for (int method : {0, 1}) {
        SetFlags(p, method, 15);
        ExpectSameHashed(p, Describe(p, RangeCases[0].name));
    }
}

// Every version of the frame's vector code that the processor runs gives the same stream,
// on a grid shared among threads.
TEST(FrameStreamEveryIsa, SharedGridEveryFlag) {
    auto owner = std::make_unique<PlotState>();
    PlotState &p = *owner;
    FillHeights(p, true);
    ApplyRanges(p, RangeCases[1]);
    p.Xsegs = 150, p.Ysegs = 131;
    for (const cpu::Isa isa : cpu::EveryIsa) {
        if (!cpu::UseIsa(isa))
            continue;
        for (int method : {0, 1})
            for (int flags = 0; flags < 16; ++flags) {
                SetFlags(p, method, flags);
                ExpectSameHashed(p, Describe(p, RangeCases[1].name) + " on " + cpu::IsaName(isa));
            }
    }
    ASSERT_TRUE(cpu::UseIsa(cpu::BestIsa()));
}

INSTANTIATE_TEST_SUITE_P(Paths, FrameStream,
                         testing::Values(Path{"AllThreads", false}, Path{"OneThread", true}),
                         [](const auto &c) { return std::string(c.param.name); });

// The frame is computed afresh: a second frame after the heights changed shows only the
// new heights, and a smaller grid after a larger one nothing of the larger.
TEST(FrameStreamAfresh, NothingCarriesOverBetweenFrames) {
    auto owner = std::make_unique<PlotState>();
    PlotState &p = *owner;
    ApplyRanges(p, RangeCases[0]);
    SetFlags(p, 1, 15);
    FillHeights(p, true);
    p.Xsegs = p.Ysegs = 60;
    WordSink first;
    SetupGLDraw(p, first);
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            p.Heights[i][j] = -p.Heights[i][j] * 0.5f;
    p.Xsegs = 13, p.Ysegs = 29;
    ExpectSameRecorded(p, "after a larger frame");
}

} // namespace
} // namespace morlaine
