// Sampling whole grids with the block evaluator on every core (SampleSurface), against
// the point-by-point sampler it replaces, the same surface as plain C++ (scalar libm, one
// thread) and muparser in bulk mode (one thread, and all threads), for five formulas and
// two grid sizes. Every method computes the grid's x, y, r, theta, stores single-precision
// heights and keeps the running statistics: the fast sampler on a grid whose coordinates
// change at every run, so that it cannot keep r and theta from the run before. Beside it,
// "kept" is the fast sampler as a dragged parameter runs it (u changes, the grid does not).
// Times are wall-clock. After the timings the program prints "ratio NAME VALUE" lines: the
// fast sampler's time over the other's.
#include "cpu/workers.h"
#include "engine/eval.h"
#include "plot/plot_state.h"
#include "plot/sampler.h"

#include <benchmark/benchmark.h>
#include <muParser.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace morlaine;

constexpr double Lo = -10, Hi = 10;

// Running statistics over stored heights. The start values are outside the expected range, so the
// first ordinary height replaces both min and max; a grid of NaN alone leaves min above max and
// count at 0.
struct Stats {
    double min = 1e30, max = -1e30, sum = 0;
    int count = 0;
    // Takes the single-precision value that went into the grid, not the double it came from, so
    // the statistics describe what was stored. A NaN is left out entirely, because adding it once
    // would turn sum into NaN for good.
    void Add(float stored) {
        if (std::isnan(stored)) {
            return;
        }
        const double s = stored;
        if (s > max) {
            max = s;
        }
        if (s < min) {
            min = s;
        }
        sum += s;
        ++count;
    }
};

// Multiplies before dividing, so that k = segs gives exactly Hi: with 100 segments, k = 25 gives
// -10 + 500 / 100 = -5 and k = 100 gives -10 + 20 = 10.
double GridCoordinate(int k, int segs) {
    return Lo + ((Hi - Lo) * k) / segs;
}

// The generator of rnd, for the plain C++ and muparser versions.
uint32_t RandomState = 0;
// One step of a linear congruential generator whose state wraps modulo 2^32. The high word of the
// 64-bit product scales the state to k in 0..65534, so the result stays short of x. From state 0
// the first call gives state 1 and k = 0, the second state 134775814 and k = 2056, hence Rnd(1) =
// 2056 / 65535, about 0.031. Without the cast to 64 bits the product would lose the word that k is
// taken from.
double Rnd(double x) {
    RandomState = RandomState * 134775813u + 1u;
    const auto k = static_cast<uint32_t>((static_cast<uint64_t>(RandomState) * 65535u) >> 32);
    return x * k / 65535.0;
}

// --- the formulas ----------------------------------------------------------------------

struct Default {
    // Name goes into the benchmark keys and the ratio lines, so it has to differ from one formula
    // type to the next.
    static constexpr const char *Name = "default";
    static constexpr const char *Text = "cos(u*theta+v*sqrt(r)+w)";
    static constexpr const char *Muparser = "cos(u*theta+v*sqrt(r)+w)";
    // 5, 2 and 1 take the place of u, v and w. They have to agree with the values that
    // MuparserGrid puts in its arrays, or the two would compute different surfaces.
    static double Native(double, double, double r, double theta) {
        return std::cos(5 * theta + 2 * std::sqrt(r) + 1);
    }
};

// Plain arithmetic without a library call, so the cost of the evaluator itself weighs most. The
// last three terms of Native are u*x, v*y and w with their values filled in.
struct Cheap {
    static constexpr const char *Name = "cheap";
    static constexpr const char *Text = "x*y+x-y*2+x*x-y*y+3*x*y-x*0.5+y*0.25+u*x-v*y+w";
    static constexpr const char *Muparser = Text;
    static double Native(double x, double y, double, double) {
        return x * y + x - y * 2 + x * x - y * y + 3 * x * y - x * 0.5 + y * 0.25 + 5 * x - 2 * y +
               1;
    }
};

// Dominated by library functions. The arctangent is spelled artg for the engine and atan for
// muparser, which is why the two texts differ.
struct Heavy {
    static constexpr const char *Name = "heavy";
    static constexpr const char *Text = "sin(x)*cos(y)+exp(-r/5)+ln(r+1)+artg(x*y)";
    static constexpr const char *Muparser = "sin(x)*cos(y)+exp(-r/5)+ln(r+1)+atan(x*y)";
    static double Native(double x, double y, double r, double) {
        return std::sin(x) * std::cos(y) + std::exp(-r / 5) + std::log(r + 1) + std::atan(x * y);
    }
};

struct Random {
    static constexpr const char *Name = "rnd";
    static constexpr const char *Text = "rnd(1)+rnd(x)*y";
    static constexpr const char *Muparser = "rnd(1)+rnd(x)*y";
    static double Native(double x, double y, double, double) {
        // C++ does not fix which operand of + is evaluated first. The local variable makes rnd(1)
        // take the first number of the sequence and rnd(x) the second.
        const double first = Rnd(1);
        return first + Rnd(x) * y;
    }
};

// Comparisons used as numbers, 1 for true and 0 for false. At x = 3, y = 1, where r is about 3.16,
// the sum is 1 + 0 + 3 + 1 = 5.
struct Compare {
    static constexpr const char *Name = "compare";
    static constexpr const char *Text = "(x>y)+(x<y)*2+(r<=5)*3+(x*y>=1)";
    static constexpr const char *Muparser = Text;
    static double Native(double x, double y, double r, double) {
        return static_cast<double>(x > y) + static_cast<double>(x < y) * 2 +
               static_cast<double>(r <= 5) * 3 + static_cast<double>(x * y >= 1);
    }
};

// --- the engine: fast and point by point ---------------------------------------------------

std::unique_ptr<PlotState> EnginePlot(const char *formula, int segs) {
    auto plot = std::make_unique<PlotState>();
    // The defaults go in first; the range, the segment counts and the compiled formula then
    // replace what the benchmark needs different.
    SetupPlotDefaults(*plot);
    plot->Xmin = plot->Ymin = Lo;
    plot->Xmax = plot->Ymax = Hi;
    plot->Xsegs = plot->Ysegs = segs;
    CompileFormula(formula, plot->Code);
    return plot;
}

// The x range's end takes turns between two neighbouring values: every run a new grid.
template <class F> void RunFast(benchmark::State &state, int segs) {
    auto plot = EnginePlot(F::Text, segs);
    // The second end is the next double above 10: enough to make the coordinates differ, too
    // little to change the surface or the work noticeably.
    const double ends[2] = {Hi, std::nextafter(Hi, 2 * Hi)};
    int turn = 0;
    for (auto _ : state) {
        // turn flips between 1 and 0, starting with 1, so even the first timed run differs from
        // the range that EnginePlot set.
        plot->Xmax = ends[turn ^= 1];
        benchmark::DoNotOptimize(SampleSurface(*plot));
        // Makes the compiler treat the written heights as observed, so the stores cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
}

// The same grid at every run, with u stepped as a drag of its field steps it.
template <class F> void RunKept(benchmark::State &state, int segs) {
    auto plot = EnginePlot(F::Text, segs);
    int step = 0;
    for (auto _ : state) {
        // step is raised before use, so the first run already has u at StartU + 0.001 and no two
        // successive runs share a value.
        SetVariable(SlotU, StartU + 0.001 * ++step);
        benchmark::DoNotOptimize(SampleSurface(*plot));
        benchmark::ClobberMemory();
    }
}

template <class F> void RunSequential(benchmark::State &state, int segs) {
    auto plot = EnginePlot(F::Text, segs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SampleSurfaceSequential(*plot));
        benchmark::ClobberMemory();
    }
}

// --- plain C++ -------------------------------------------------------------------------

struct NativeGrid {
    float heights[GridSize][GridSize];
};

// Both loops include segs, so 100 segments fill 101 x 101 = 10201 heights; segs must stay below
// GridSize. r and theta are computed even for formulas that ignore them, which keeps the grid work
// the same for each formula.
template <class F> Stats NativeSample(NativeGrid &grid, int segs) {
    Stats stats;
    for (int i = 0; i <= segs; ++i) {
        const double x = GridCoordinate(i, segs);
        for (int j = 0; j <= segs; ++j) {
            const double y = GridCoordinate(j, segs);
            const double r = std::sqrt(x * x + y * y);
            const double theta = std::atan2(x, y);
            const float stored = static_cast<float>(F::Native(x, y, r, theta));
            grid.heights[i][j] = stored;
            stats.Add(stored);
        }
    }
    return stats;
}

template <class F> void RunNative(benchmark::State &state, int segs) {
    // Allocated once, outside the timed loop, and on the heap because the array is too large to
    // put on a stack lightly.
    auto grid = std::make_unique<NativeGrid>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NativeSample<F>(*grid, segs));
        benchmark::ClobberMemory();
    }
}

// --- muparser, bulk mode: one column per call ------------------------------------------

struct MuparserGrid {
    // In bulk mode muparser reads element j of each variable's array for evaluation j. The parser
    // keeps the addresses of these arrays, so an object must stay where it was built and must not
    // be copied.
    double x[GridSize], y[GridSize], r[GridSize], theta[GridSize];
    double u[GridSize], v[GridSize], w[GridSize];
    double results[GridSize];
    float heights[GridSize][GridSize];
    mu::Parser parser;

    explicit MuparserGrid(const char *formula) {
        // u, v and w are constant over the grid but still need a value in each element, since bulk
        // mode steps through them like the others.
        for (int j = 0; j < GridSize; ++j) {
            u[j] = 5;
            v[j] = 2;
            w[j] = 1;
        }
        parser.DefineVar("x", x);
        parser.DefineVar("y", y);
        parser.DefineVar("r", r);
        parser.DefineVar("theta", theta);
        parser.DefineVar("u", u);
        parser.DefineVar("v", v);
        parser.DefineVar("w", w);
        // The false forbids optimising calls to rnd. Otherwise muparser could fold rnd(1), whose
        // argument is constant, into a single number while parsing.
        parser.DefineFun("rnd", Rnd, false);
        parser.SetExpr(formula);
    }

    Stats Sample(int segs) {
        Stats stats;
        for (int i = 0; i <= segs; ++i) {
            const double xi = GridCoordinate(i, segs);
            for (int j = 0; j <= segs; ++j) {
                const double yj = GridCoordinate(j, segs);
                x[j] = xi;
                y[j] = yj;
                r[j] = std::sqrt(xi * xi + yj * yj);
                theta[j] = std::atan2(xi, yj);
            }
            // One call evaluates a whole column of segs + 1 points. Only this call can be spread
            // over OpenMP threads; filling the arrays and storing the heights stay on the calling
            // thread.
            parser.Eval(results, segs + 1);
            for (int j = 0; j <= segs; ++j) {
                const float stored = static_cast<float>(results[j]);
                heights[i][j] = stored;
                stats.Add(stored);
            }
        }
        return stats;
    }
};

template <class F> void RunMuparser(benchmark::State &state, int segs, int threads) {
    // The setting outlasts the benchmark, so each run sets its own count and does not depend on
    // which one ran before.
    omp_set_num_threads(threads);
    std::unique_ptr<MuparserGrid> grid;
    try {
        grid = std::make_unique<MuparserGrid>(F::Muparser);
        // muparser parses at the first evaluation, so this keeps parsing out of the timings and
        // brings syntax errors out inside the try block.
        grid->Sample(segs); // parses and checks the formula once
    } catch (const mu::Parser::exception_type &e) {
        // A run marked this way is passed over by RatioReporter, so its ratio lines are missing
        // instead of wrong.
        state.SkipWithError(e.GetMsg().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->Sample(segs));
        benchmark::ClobberMemory();
    }
}

// Used both to register a benchmark and to look its time up again, so the two cannot drift apart.
// The number is points a side: "fast", "default" and 100 segments give "fast/default_101".
std::string Key(const char *method, const char *formula, int segs) {
    return std::string(method) + "/" + formula + "_" + std::to_string(segs + 1);
}

template <class F> void Register(int segs) {
    // A large grid takes longer per run, so it gets more time to collect enough runs.
    const double minTime = segs > 200 ? 0.3 : 0.1;
    benchmark::RegisterBenchmark(Key("fast", F::Name, segs).c_str(), RunFast<F>, segs)
        ->MinTime(minTime);
    benchmark::RegisterBenchmark(Key("kept", F::Name, segs).c_str(), RunKept<F>, segs)
        ->MinTime(minTime);
    benchmark::RegisterBenchmark(Key("sequential", F::Name, segs).c_str(), RunSequential<F>, segs)
        ->MinTime(minTime);
    benchmark::RegisterBenchmark(Key("native", F::Name, segs).c_str(), RunNative<F>, segs)
        ->MinTime(minTime);
    benchmark::RegisterBenchmark(Key("muparser", F::Name, segs).c_str(), RunMuparser<F>, segs, 1)
        ->MinTime(minTime);
    const int cores = omp_get_num_procs();
    benchmark::RegisterBenchmark(Key("muparser_omp", F::Name, segs).c_str(), RunMuparser<F>, segs,
                                 cores)
        ->MinTime(minTime);
}

// Keeps the wall-clock time per grid of every run while the console reporter prints.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only when standard output is a terminal, so that a redirected table holds no escape
    // codes.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Skips failed runs and the aggregates that repetitions add. With repetitions, the
            // last one overwrites those before it.
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                // Wall-clock time, because the processor time of the main thread would leave out
                // work done on other threads.
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv) {
    // Comes before the benchmarks run, since EnginePlot compiles formulas with the engine.
    StartEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Has to list the same formulas as the Register calls below; one missing here would be timed
    // but get no ratio lines.
    const char *names[] = {Default::Name, Cheap::Name, Heavy::Name, Random::Name, Compare::Name};
    const int grids[] = {MaxSegs, 100};
    for (int segs : grids) {
        Register<Default>(segs);
        Register<Cheap>(segs);
        Register<Heavy>(segs);
        Register<Random>(segs);
        Register<Compare>(segs);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("threads %d\n", cpu::WorkerLimit());
    for (int segs : grids) {
        for (const char *name : names) {
            const auto fast = reporter.times.find(Key("fast", name, segs));
            // A command-line filter may have left benchmarks out, so each time is looked up before
            // use. Without the fast time, the formula's other ratios at this size are skipped too.
            if (fast == reporter.times.end()) {
                continue;
            }
            const char *others[] = {"native", "muparser", "muparser_omp"};
            for (const char *other : others) {
                const auto it = reporter.times.find(Key(other, name, segs));
                if (it != reporter.times.end()) {
                    // Below 1 the fast sampler wins: 2 ms against 10 ms prints 0.200.
                    std::printf("ratio %s_%d_vs_%s %.3f\n", name, segs + 1, other,
                                fast->second / it->second);
                }
            }
            if (const auto kept = reporter.times.find(Key("kept", name, segs));
                kept != reporter.times.end()) {
                // Here the fast time is the divisor, so a value below 1 is the share of the time
                // left when the grid does not change.
                std::printf("ratio %s_%d_kept_vs_fast %.3f\n", name, segs + 1,
                            kept->second / fast->second);
            }
            // The point-by-point sampler that the fast one replaces, for the record.
            const auto seq = reporter.times.find(Key("sequential", name, segs));
            const auto native = reporter.times.find(Key("native", name, segs));
            const auto mu = reporter.times.find(Key("muparser", name, segs));
            if (seq != reporter.times.end() && native != reporter.times.end() &&
                mu != reporter.times.end()) {
                std::printf("ratio %s_%d_sequential_vs_native %.3f\n", name, segs + 1,
                            seq->second / native->second);
                std::printf("ratio %s_%d_sequential_vs_muparser %.3f\n", name, segs + 1,
                            seq->second / mu->second);
            }
        }
    }
    return 0;
}
