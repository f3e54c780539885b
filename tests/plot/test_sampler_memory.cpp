// The sampler when its memory cannot be had: each of its takes refused in a fresh process
// (ctest runs every case alone, and the memory once taken is kept), the plot state and the
// engine left as they were, and the next sampling that has the memory the sampling it
// would have been.
#include "plot/sampler.h"
#include "support/bits.h"
#include "support/memory_refusal.h"
#include "support/plot_fixture.h"

#include <memory>
#include <string>

namespace morlaine::test {
namespace {

const Refusal SamplerTakes[] = {
    {"SamplerJob", cpu::MemoryUse::SamplerJob},
    {"SamplerPolar", cpu::MemoryUse::SamplerPolar},
    {"ThreadScratch", cpu::MemoryUse::ThreadScratch},
};

class SamplerMemory : public PlotFixture, public ::testing::WithParamInterface<Refusal> {
protected:
    void TearDown() override { Grant(); }
};

// Every cell of the two grids, bit for bit.
bool SameHeights(const PlotState &a, const PlotState &b) {
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            if (!SameBits(a.Heights[i][j], b.Heights[i][j]))
                return false;
    return true;
}

TEST_P(SamplerMemory, ARefusedTakeLeavesThePlotAndTheEngineAsTheyWere) {
    // The default formula reads r and theta: every take is needed.
    Use("cos(u*theta+v*sqrt(r)+w)+rnd(1)");
    SetRanges(-3, 7, 2, -4, 300, 200);
    for (int i = 0; i < GridSize; i += 7)
        for (int j = 0; j < GridSize; j += 5)
            plot->Heights[i][j] = static_cast<float>(i - j) / 3.0f;
    plot->HeightsGeneration = 12345;
    plot->HeightMax = 4, plot->HeightMin = -4, plot->HeightAvg = 0.5;
    const auto before = std::make_unique<PlotState>(*plot);
    const uint32_t random = Engine.RandomState;
    const double x = VariableValue(SlotX), theta = VariableValue(plot->VarTheta);
    Engine.EvalStatus = StatusUndefined;

    RefuseOnly(GetParam().Use);
    const SampleResult refused = SampleSurface(*plot);
    EXPECT_TRUE(refused.OutOfMemory);
    EXPECT_TRUE(SameHeights(*plot, *before));
    EXPECT_EQ(plot->HeightsGeneration, before->HeightsGeneration);
    EXPECT_EQ(plot->HeightMax, 4);
    EXPECT_EQ(plot->HeightMin, -4);
    EXPECT_EQ(plot->HeightAvg, 0.5);
    EXPECT_EQ(Engine.RandomState, random);
    EXPECT_EQ(Engine.EvalStatus, StatusUndefined);
    EXPECT_EQ(VariableValue(SlotX), x);
    EXPECT_EQ(VariableValue(plot->VarTheta), theta);

    // With the memory: the sampling the point-by-point sampler gives, bit for bit.
    Grant();
    const auto sequential = std::make_unique<PlotState>(*plot);
    const SampleResult made = SampleSurface(*plot);
    Engine.RandomState = random;
    const SampleResult expected = SampleSurfaceSequential(*sequential);
    EXPECT_FALSE(made.OutOfMemory);
    EXPECT_EQ(made.Status, expected.Status);
    EXPECT_EQ(made.SampleCount, expected.SampleCount);
    EXPECT_TRUE(SameHeights(*plot, *sequential));
    EXPECT_NE(plot->HeightsGeneration, before->HeightsGeneration);
}

INSTANTIATE_TEST_SUITE_P(EachTake, SamplerMemory, ::testing::ValuesIn(SamplerTakes), RefusalName);

} // namespace
} // namespace morlaine::test
