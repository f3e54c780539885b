// Sampling a 1024 x 1024 grid: the engine through SampleSurface, the same surface as
// plain double C++ with scalar libm, and muparser in bulk mode (one column per bulk
// call). All three use the sampler's grid arithmetic, store single-precision heights
// and keep the same running statistics; the engine's sampler uses every core, the other
// two one thread. After the timings the program prints one line per comparison,
// "ratio NAME VALUE", the engine's wall-clock time over the other's.
#include "engine/eval.h"
#include "plot/plot_state.h"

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

constexpr int Segs = MaxSegs;
constexpr double Lo = -10, Hi = 10;

struct Stats {
    double min = 1e30, max = -1e30, sum = 0;
    int count = 0;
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

double GridX(int i) {
    return Lo + ((Hi - Lo) * i) / Segs;
}

// --- the engine ------------------------------------------------------------------------

std::unique_ptr<PlotState> EnginePlot(const char *formula) {
    auto plot = std::make_unique<PlotState>();
    SetupPlotDefaults(*plot);
    plot->Xmin = plot->Ymin = Lo;
    plot->Xmax = plot->Ymax = Hi;
    plot->Xsegs = plot->Ysegs = Segs;
    CompileFormula(formula, plot->Code);
    return plot;
}

void RunEngine(benchmark::State &state, const char *formula) {
    auto plot = EnginePlot(formula);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SampleSurface(*plot));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * GridSize * GridSize);
}

// --- plain C++ -------------------------------------------------------------------------

struct NativeGrid {
    float heights[GridSize][GridSize];
};

template <typename F> Stats NativeSample(NativeGrid &grid, F formula) {
    Stats stats;
    for (int i = 0; i <= Segs; ++i) {
        const double x = GridX(i);
        for (int j = 0; j <= Segs; ++j) {
            const double y = Lo + ((Hi - Lo) * j) / Segs;
            const double r = std::sqrt(x * x + y * y);
            const double theta = std::atan2(x, y);
            const float stored = static_cast<float>(formula(x, y, r, theta));
            grid.heights[i][j] = stored;
            stats.Add(stored);
        }
    }
    return stats;
}

const auto NativeDefault = [](double, double, double r, double theta) {
    return std::cos(5 * theta + 2 * std::sqrt(r) + 1);
};
const auto NativeXPlusY = [](double x, double y, double, double) { return x + y; };

template <typename F> void RunNative(benchmark::State &state, F formula) {
    auto grid = std::make_unique<NativeGrid>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NativeSample(*grid, formula));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * GridSize * GridSize);
}

// --- muparser, bulk mode ---------------------------------------------------------------

struct MuparserGrid {
    // In bulk mode every variable is an array indexed by the bulk position.
    double x[GridSize], y[GridSize], r[GridSize], theta[GridSize];
    double u[GridSize], v[GridSize], w[GridSize];
    double results[GridSize];
    float heights[GridSize][GridSize];
    mu::Parser parser;

    explicit MuparserGrid(const char *formula) {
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
        parser.SetExpr(formula);
    }

    Stats Sample() {
        Stats stats;
        for (int i = 0; i <= Segs; ++i) {
            const double xi = GridX(i);
            for (int j = 0; j <= Segs; ++j) {
                const double yj = Lo + ((Hi - Lo) * j) / Segs;
                x[j] = xi;
                y[j] = yj;
                r[j] = std::sqrt(xi * xi + yj * yj);
                theta[j] = std::atan2(xi, yj);
            }
            parser.Eval(results, Segs + 1);
            for (int j = 0; j <= Segs; ++j) {
                const float stored = static_cast<float>(results[j]);
                heights[i][j] = stored;
                stats.Add(stored);
            }
        }
        return stats;
    }
};

void RunMuparser(benchmark::State &state, const char *formula) {
    std::unique_ptr<MuparserGrid> grid;
    try {
        grid = std::make_unique<MuparserGrid>(formula);
        grid->Sample(); // parses and checks the formula once
    } catch (const mu::Parser::exception_type &e) {
        state.SkipWithError(e.GetMsg().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->Sample());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * GridSize * GridSize);
}

constexpr const char *DefaultText = "cos(u*theta+v*sqrt(r)+w)";

void BM_EngineDefault(benchmark::State &s) {
    RunEngine(s, DefaultText);
}
void BM_NativeDefault(benchmark::State &s) {
    RunNative(s, NativeDefault);
}
void BM_MuparserDefault(benchmark::State &s) {
    RunMuparser(s, DefaultText);
}
void BM_EngineXPlusY(benchmark::State &s) {
    RunEngine(s, "x+y");
}
void BM_NativeXPlusY(benchmark::State &s) {
    RunNative(s, NativeXPlusY);
}

constexpr double MinTime = 0.4; // seconds per benchmark; a grid takes tens of milliseconds
BENCHMARK(BM_EngineDefault)->Unit(benchmark::kMillisecond)->MinTime(MinTime);
BENCHMARK(BM_NativeDefault)->Unit(benchmark::kMillisecond)->MinTime(MinTime);
BENCHMARK(BM_MuparserDefault)->Unit(benchmark::kMillisecond)->MinTime(MinTime);
BENCHMARK(BM_EngineXPlusY)->Unit(benchmark::kMillisecond)->MinTime(MinTime);
BENCHMARK(BM_NativeXPlusY)->Unit(benchmark::kMillisecond)->MinTime(MinTime);

// Keeps the wall-clock time per grid of every run while the console reporter prints as
// usual (SampleSurface spreads the grid over every core: the processor time of the calling
// thread would leave out the others' share).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

// The three ways must compute the same surface, or the ratios compare different work.
bool SameSurfaces() {
    auto plot = EnginePlot(DefaultText);
    SampleSurface(*plot);
    auto native = std::make_unique<NativeGrid>();
    NativeSample(*native, NativeDefault);
    auto muparser = std::make_unique<MuparserGrid>(DefaultText);
    try {
        muparser->Sample();
    } catch (const mu::Parser::exception_type &e) {
        std::printf("muparser: %s\n", e.GetMsg().c_str());
        return false;
    }
    double worst = 0;
    for (int i = 0; i <= Segs; ++i) {
        for (int j = 0; j <= Segs; ++j) {
            const double e = plot->Heights[i][j];
            worst = std::max(worst, std::abs(e - native->heights[i][j]));
            worst = std::max(worst, std::abs(e - muparser->heights[i][j]));
        }
    }
    std::printf("surfaces agree within %g\n", worst);
    return worst < 1e-5;
}

} // namespace

int main(int argc, char **argv) {
    // Debian's muparser spreads a bulk call over every core; the comparison is one thread.
    omp_set_num_threads(1);
    StartEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!SameSurfaces()) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const struct {
        const char *name, *engine, *other;
    } ratios[] = {
        {"default_1024_vs_native", "BM_EngineDefault", "BM_NativeDefault"},
        {"default_1024_vs_muparser", "BM_EngineDefault", "BM_MuparserDefault"},
        {"xplusy_1024_vs_native", "BM_EngineXPlusY", "BM_NativeXPlusY"},
    };
    for (const auto &ratio : ratios) {
        const auto engine = reporter.times.find(ratio.engine);
        const auto other = reporter.times.find(ratio.other);
        if (engine != reporter.times.end() && other != reporter.times.end()) {
            std::printf("ratio %s %.2f\n", ratio.name, engine->second / other->second);
        }
    }
    return 0;
}
