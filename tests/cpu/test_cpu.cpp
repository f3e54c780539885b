// The floating-point mode of the run and the worker threads that compute under it.
#include "cpu/fp_mode.h"
#include "cpu/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <vector>

namespace morlaine::cpu {
namespace {

TEST(FloatingPoint, TheRunsModeMasksExceptionsGivingInfinitiesAndNaNs) {
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    EXPECT_FALSE(FloatingPointExceptionsMasked());
    std::fesetround(FE_UPWARD);
    SetFloatingPointMode();
    EXPECT_TRUE(FloatingPointExceptionsMasked());
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    volatile double zero = 0.0, one = 1.0, big = 1e308;
    EXPECT_TRUE(std::isinf(one / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
    EXPECT_TRUE(std::isinf(big * big));
    EXPECT_TRUE(std::isnan(std::sqrt(-one)));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT) & FE_DIVBYZERO, FE_DIVBYZERO);
}

// Every chunk runs once, on a thread the limit allows, under the caller's rounding; with
// one thread all on the caller's, in order.
TEST(Workers, EveryChunkOnceUnderTheCallersRounding) {
    SetFloatingPointMode();
    for (int limit : {1, 2, WorkerCount()}) {
        LimitWorkers(limit);
        for (int round : {FE_TONEAREST, FE_DOWNWARD}) {
            std::fesetround(round);
            constexpr int32_t Chunks = 1000;
            std::vector<std::atomic<int>> runs(Chunks);
            std::vector<int> rounding(Chunks), thread(Chunks);
            RunChunks(Chunks, MaxWorkers, [&](int32_t c, int t) {
                runs[static_cast<size_t>(c)].fetch_add(1);
                rounding[static_cast<size_t>(c)] = std::fegetround();
                thread[static_cast<size_t>(c)] = t;
            });
            for (int32_t c = 0; c < Chunks; ++c) {
                const auto k = static_cast<size_t>(c);
                EXPECT_EQ(runs[k].load(), 1) << "chunk " << c;
                EXPECT_EQ(rounding[k], round) << "chunk " << c;
                EXPECT_GE(thread[k], 0);
                EXPECT_LT(thread[k], WorkerLimit());
            }
        }
    }
    std::fesetround(FE_TONEAREST);
    LimitWorkers(WorkerCount());
    EXPECT_EQ(WorkerLimit(), WorkerCount());
}

} // namespace
} // namespace morlaine::cpu
