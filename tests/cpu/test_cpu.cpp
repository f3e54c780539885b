// The floating-point mode of the run, the instruction set of the vector code and the worker
// threads that compute under them.
#include "cpu/fp_mode.h"
#include "cpu/vector_code.h"
#include "cpu/workers.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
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

// The set in use is the best one until a test forces another the processor runs; one it
// lacks changes nothing.
TEST(VectorCode, TheBestSetUntilAnotherIsForced) {
    EXPECT_EQ(CurrentIsa(), BestIsa());
    EXPECT_TRUE(Supports(BestIsa()));
    EXPECT_TRUE(Supports(Isa::Portable));
#if !defined(MORLAINE_PORTABLE)
    EXPECT_TRUE(Supports(Isa::Sse2));
    EXPECT_NE(BestIsa(), Isa::Portable);
#else
    EXPECT_EQ(BestIsa(), Isa::Portable);
#endif
    for (const Isa isa : EveryIsa) {
        ASSERT_TRUE(UseIsa(Isa::Portable));
        EXPECT_EQ(UseIsa(isa), Supports(isa)) << IsaName(isa);
        EXPECT_EQ(CurrentIsa(), Supports(isa) ? isa : Isa::Portable) << IsaName(isa);
    }
    ASSERT_TRUE(UseIsa(BestIsa()));
    EXPECT_EQ(CurrentIsa(), BestIsa());
}

TEST(VectorCode, SetNames) {
    const std::pair<Isa, std::string> names[] = {{Isa::Portable, "portable"},
                                                 {Isa::Sse2, "sse2"},
                                                 {Isa::Avx2, "avx2"},
                                                 {Isa::Avx512, "avx512f"}};
    for (const auto &[isa, name] : names)
        EXPECT_EQ(IsaName(isa), name);
}

// A loop the compiler vectorises, exact operations only: every version gives the same bits.
[[gnu::always_inline]] inline double ScaledSumBody(const double *x, int n, double k) {
    double lanes[4] = {};
    for (int i = 0; i < n; ++i)
        lanes[i % 4] += x[i] * k;
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
MORLAINE_VECTOR_VERSIONS(ScaledSum, ScaledSumBody)

TEST(VectorCode, EveryVersionRunsOnAProcessorThatHasIt) {
    std::vector<double> x(1001);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 1.0 / static_cast<double>(i + 1);
    // sum of 3 / (i + 1) over four interleaved lanes, as computed on this processor once.
    ASSERT_TRUE(UseIsa(Isa::Portable));
    const double expected = ScaledSum(x.data(), 1001, 3.0);
    EXPECT_NEAR(expected, 22.4594, 1e-4);
    for (const Isa isa : EveryIsa) {
        if (!UseIsa(isa))
            continue;
        EXPECT_EQ(ScaledSum(x.data(), 1001, 3.0), expected) << IsaName(isa);
    }
    ASSERT_TRUE(UseIsa(BestIsa()));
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

// Runs of different widths one after the other: each run's chunks once each, on threads
// below its width only, whichever threads the runs before it woke or left asleep.
TEST(Workers, RunsOfEveryWidthInAnyOrder) {
    SetFloatingPointMode();
    LimitWorkers(WorkerCount());
    const int widths[] = {2, 1, MaxWorkers, 2, 2, 1, 1, MaxWorkers, 3, 2};
    for (int round = 0; round < 50; ++round) {
        for (int width : widths) {
            constexpr int32_t Chunks = 64;
            std::vector<std::atomic<int>> runs(Chunks);
            std::atomic<int> widest{0};
            RunChunks(Chunks, width, [&](int32_t c, int t) {
                runs[static_cast<size_t>(c)].fetch_add(1);
                int w = widest.load();
                while (t > w && !widest.compare_exchange_weak(w, t)) {
                }
            });
            for (int32_t c = 0; c < Chunks; ++c)
                ASSERT_EQ(runs[static_cast<size_t>(c)].load(), 1) << "width " << width;
            ASSERT_LT(widest.load(), width);
        }
    }
}

// The pool is as wide as the processors the process may use, read before its first run:
// each case runs in a fresh copy of this program pinned to the first `allowed` of them.
TEST(WorkersDeathTest, AsWideAsTheProcessAffinity) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    struct Case {
        int allowed, threads;
    };
    for (Case c : {Case{1, 1}, Case{2, 2}}) {
        if (CPU_COUNT(&mine) < c.allowed)
            continue;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int cpu = 0, taken = 0; taken < c.allowed; ++cpu) {
            if (CPU_ISSET(cpu, &mine)) {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        }
        EXPECT_EXIT(
            {
                if (sched_setaffinity(0, sizeof pinned, &pinned) != 0)
                    std::_Exit(100);
                std::_Exit(WorkerCount());
            },
            testing::ExitedWithCode(c.threads), "")
            << c.allowed << " processors allowed";
    }
}

// A chunk that throws ends the program where it throws, on the caller's thread as on a
// worker's, rather than unwinding a run that other threads still use.
TEST(WorkersDeathTest, AThrowingChunkEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int threads : {1, MaxWorkers}) {
        EXPECT_DEATH(RunChunks(64, threads,
                               [](int32_t c, int) {
                                   if (c == 63)
                                       throw c;
                               }),
                     "")
            << threads << " threads";
    }
}

} // namespace
} // namespace morlaine::cpu
