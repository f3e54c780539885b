// The kept frame without OpenGL: what a storage is asked for and when a frame is drawn again
// (a storage of the test's own), and a frame whose memory cannot be had (each take refused
// in a fresh process: ctest runs every case alone, and the memory once taken is kept).
#include "render/kept_frame.h"
#include "render/render_probes.h"
#include "support/bits.h"
#include "support/frame_calls.h"
#include "support/memory_refusal.h"
#include "support/reference_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace morlaine {
namespace {

// Every call of a stream as numbers, in order.
struct StreamSink {
    std::vector<float> values;
    void Tag(float tag) { values.push_back(tag); }
    void Clear() { Tag(-1); }
    void ResetModelView() { Tag(-2); }
    void Color(float r, float g, float b) { Tag(-3), Tag(r), Tag(g), Tag(b); }
    void Normal(float x, float y, float z) { Tag(-4), Tag(x), Tag(y), Tag(z); }
    void Vertex(float x, float y, float z) { Tag(-5), Tag(x), Tag(y), Tag(z); }
    void Begin(Primitive p) { Tag(-6), Tag(static_cast<float>(p)); }
    void End() { Tag(-7); }
};

// A small surface with faces, wires, bands and lighting.
std::unique_ptr<PlotState> SmallPlot(int method) {
    auto plot = std::make_unique<PlotState>();
    SetupPlotDefaults(*plot);
    plot->Xsegs = 30, plot->Ysegs = 17;
    plot->DrawMethod = method;
    plot->ShowFaces = plot->ShowWires = plot->ColourBands = plot->Lighting = true;
    for (int i = 0; i <= plot->Xsegs; ++i)
        for (int j = 0; j <= plot->Ysegs; ++j)
            plot->Heights[i][j] = static_cast<float>((i * 7 + j * 3) % 11) / 4.0f - 1.0f;
    plot->Zmin = -1, plot->Zmax = 1.5;
    NewHeightsGeneration(*plot);
    return plot;
}

// Every cell of the two grids, bit for bit.
bool SameHeights(const PlotState &a, const PlotState &b) {
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            if (!test::SameBits(a.Heights[i][j], b.Heights[i][j]))
                return false;
    return true;
}

std::vector<float> ReferenceStream(const PlotState &plot) {
    StreamSink sink;
    reference::SetupGLDraw(plot, sink);
    return sink.values;
}

std::vector<float> StreamOf(const FrameArrays &f) {
    StreamSink sink;
    SendAsCalls(f, sink);
    return sink.values;
}

// A storage in vectors that can be told to fail, and that records what it was asked.
class TestStorage final : public FrameStorage {
public:
    bool OpenFails = false, CloseFails = false, HoldsNoIndexLists = false;
    int Opens = 0;
    bool AskedStrips = false, AskedLines = false;

    bool Open(const FrameArrays &plan, FrameMemory &memory) override {
        ++Opens;
        AskedStrips = memory.KeepStripIndices, AskedLines = memory.KeepLineIndices;
        if (OpenFails)
            return false;
        if (HoldsNoIndexLists)
            memory.KeepStripIndices = memory.KeepLineIndices = false;
        const size_t floats = plan.VertexBytes() / sizeof(float);
        for (std::vector<float> *v : {&positions_, &colours_, &normals_})
            v->resize(std::max(v->size(), floats));
        faces_.resize(std::max(faces_.size(), plan.FaceBytes() / sizeof(uint32_t)));
        lines_.resize(std::max(lines_.size(), plan.LineBytes() / sizeof(uint32_t)));
        memory.Positions = positions_.data(), memory.Colours = colours_.data();
        memory.Normals = normals_.data();
        memory.FaceIndices = faces_.data(), memory.YLineIndices = lines_.data();
        return true;
    }
    bool Close() override { return !CloseFails; }

    // Overwrites the index lists, so that a list used without being written shows.
    void Spoil() {
        std::fill(faces_.begin(), faces_.end(), 0u);
        std::fill(lines_.begin(), lines_.end(), 0u);
    }

private:
    std::vector<float> positions_, colours_, normals_;
    std::vector<uint32_t> faces_, lines_;
};

// One step of a frame's life: what changes before it, how the storage behaves, and what the
// kept frame must do.
struct Step {
    const char *what;
    void (*change)(PlotState &);
    bool openFails, closeFails;
    bool drawn;         // a frame comes back
    uint64_t fills;     // arrays computed
    bool askedStrips;   // the strips' indices offered as kept
    bool askedLines;    // the lines' indices offered as kept
    bool opened = true; // the storage was asked at all
};

void Nothing(PlotState &) {}
void NewSurface(PlotState &p) {
    NewHeightsGeneration(p);
}
void MoreRows(PlotState &p) {
    p.Ysegs += 1;
    NewHeightsGeneration(p);
}
void WiresOff(PlotState &p) {
    p.ShowWires = false;
}
void WiresOn(PlotState &p) {
    p.ShowWires = true;
}

// From a first frame of strips, in order.
const Step StripSteps[] = {
    {"the first frame", Nothing, false, false, true, 1, false, false},
    {"the same frame again", Nothing, false, false, true, 0, false, false, false},
    {"a new surface keeps both index lists", NewSurface, false, false, true, 1, true, true},
    {"more rows keep none", MoreRows, false, false, true, 1, false, false},
    {"a refused storage draws nothing", NewSurface, true, false, false, 0, true, true},
    {"after it nothing is held", Nothing, false, false, true, 1, false, false},
    {"a storage that loses the arrays", NewSurface, false, true, false, 1, true, true},
    {"after it nothing is held either", Nothing, false, false, true, 1, false, false},
    {"without wires the lines are given up", WiresOff, false, false, true, 1, true, false},
    {"so wires again write them", WiresOn, false, false, true, 1, true, false},
};

TEST(KeptFrameRule, EachStepAsksTheStorageForWhatItMustAndDrawsTheFrame) {
    const auto plot = SmallPlot(StripsMethod);
    TestStorage storage;
    KeptFrame kept(storage);
    for (const Step &step : StripSteps) {
        step.change(*plot);
        storage.OpenFails = step.openFails, storage.CloseFails = step.closeFails;
        storage.AskedStrips = storage.AskedLines = false;
        const int opens = storage.Opens;
        const uint64_t fills = FrameFills();
        const FrameArrays *f = kept.Take(*plot, false);
        EXPECT_EQ(f != nullptr, step.drawn) << step.what;
        EXPECT_EQ(FrameFills() - fills, step.fills) << step.what;
        EXPECT_EQ(storage.Opens - opens, step.opened ? 1 : 0) << step.what;
        EXPECT_EQ(storage.AskedStrips, step.askedStrips) << step.what;
        EXPECT_EQ(storage.AskedLines, step.askedLines) << step.what;
        if (f != nullptr) {
            EXPECT_EQ(StreamOf(*f), ReferenceStream(*plot)) << step.what;
        }
    }
}

// Index lists a storage says it does not hold are written, whatever the kept frame held.
TEST(KeptFrameRule, AStorageThatDoesNotHoldTheIndexListsHasThemWritten) {
    for (const int method : {StripsMethod, CellsMethod}) {
        const auto plot = SmallPlot(method);
        TestStorage storage;
        KeptFrame kept(storage);
        ASSERT_NE(kept.Take(*plot, method == CellsMethod), nullptr);
        storage.Spoil();
        storage.HoldsNoIndexLists = true;
        NewHeightsGeneration(*plot);
        const FrameArrays *f = kept.Take(*plot, method == CellsMethod);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(StreamOf(*f), ReferenceStream(*plot)) << "method " << method;
    }
}

const test::Refusal FrameTakes[] = {
    {"ClientArrays", cpu::MemoryUse::ClientArrays},
    {"ThreadScratch", cpu::MemoryUse::ThreadScratch},
};

class FrameWithoutMemory : public ::testing::TestWithParam<test::Refusal> {
protected:
    void TearDown() override { test::Grant(); }
};

TEST_P(FrameWithoutMemory, ARefusedTakeIsTheClearAloneAndTheNextFrameAsksAgain) {
    const std::unique_ptr<PlotState> plots[] = {SmallPlot(StripsMethod), SmallPlot(CellsMethod)};
    test::RefuseOnly(GetParam().Use);
    const uint64_t fills = FrameFills();
    for (const auto &plot : plots) {
        const auto before = std::make_unique<PlotState>(*plot);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const FrameToSubmit refused = TakeFrame(*plot, FrameMethodOf(*plot), nullptr);
            EXPECT_TRUE(refused.OutOfMemory) << plot->DrawMethod;
            EXPECT_EQ(refused.Arrays.Vertices, 0) << plot->DrawMethod;
        }
        EXPECT_TRUE(SameHeights(*plot, *before));
        EXPECT_EQ(plot->HeightsGeneration, before->HeightsGeneration);
    }
    EXPECT_EQ(FrameFills(), fills);

    test::Grant();
    for (const auto &plot : plots) {
        const FrameToSubmit made = TakeFrame(*plot, FrameMethodOf(*plot), nullptr);
        EXPECT_FALSE(made.OutOfMemory) << plot->DrawMethod;
        EXPECT_FALSE(made.InBuffers) << plot->DrawMethod;
        EXPECT_EQ(StreamOf(made.Arrays), ReferenceStream(*plot)) << plot->DrawMethod;
    }
}

INSTANTIATE_TEST_SUITE_P(EachTake, FrameWithoutMemory, ::testing::ValuesIn(FrameTakes),
                         test::RefusalName);

} // namespace
} // namespace morlaine
