// EvaluateFormula on the default formula against the same formula written as C++, over
// the same points, with the variables set the way the sampler sets them. Prints the ratio
// of the two times per evaluation after the benchmark table.

#include "engine/eval.h"
#include "plot/plot_variables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace morlaine;

constexpr const char *DefaultFormula = "cos(u*theta+v*sqrt(r)+w)";
constexpr int PointCount = 1024;

struct Point {
    double r;
    double theta;
};

struct Setup {
    int32_t slotR;
    int32_t slotTheta;
    std::vector<Point> points;
};

const Setup &Prepared() {
    static const Setup setup = [] {
        StartEngine();
        const PlotVariableSlots slots = StartPlotVariables();
        Setup s{slots.R, slots.Theta, {}};
        for (int i = 0; i < PointCount; ++i) {
            const int column = i % 32;
            const int row = i / 32; // a 32 x 32 grid over [-1, 1]^2
            const double x = -1.0 + 2.0 * column / 31.0;
            const double y = -1.0 + 2.0 * row / 31.0;
            s.points.push_back({std::sqrt(x * x + y * y), std::atan2(y, x)});
        }
        return s;
    }();
    return setup;
}

void BM_EvaluateFormula(benchmark::State &state) {
    const Setup &setup = Prepared();
    Code code;
    CompileFormula(DefaultFormula, code);
    if (Engine.EvalStatus != StatusOk) {
        state.SkipWithError("the default formula does not compile");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const Point &p = setup.points[i++ % PointCount];
        SetVariable(setup.slotR, p.r);
        SetVariable(setup.slotTheta, p.theta);
        benchmark::DoNotOptimize(EvaluateFormula(code));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateFormula);

void BM_NativeFormula(benchmark::State &state) {
    const Setup &setup = Prepared();
    // Read at run time, as the engine reads them, so that nothing is folded in advance.
    const double u = VariableValue(SlotU);
    const double v = VariableValue(SlotV);
    const double w = VariableValue(SlotW);
    size_t i = 0;
    for (auto _ : state) {
        const Point &p = setup.points[i++ % PointCount];
        const double value = std::cos(u * p.theta + v * std::sqrt(p.r) + w);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeFormula);

// Compiling is rare, but measured for completeness.
void BM_CompileFormula(benchmark::State &state) {
    Prepared();
    Code code;
    for (auto _ : state) {
        CompileFormula(DefaultFormula, code);
        benchmark::DoNotOptimize(code.Count);
    }
}
BENCHMARK(BM_CompileFormula);

// Remembers the processor time per iteration of each benchmark while printing the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // With repetitions, the median stands for the benchmark.
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) {
                times_[name] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = run.GetAdjustedCPUTime();
                medians_[name] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string &name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double engine = reporter.Time("BM_EvaluateFormula");
    const double native = reporter.Time("BM_NativeFormula");
    if (engine > 0.0 && native > 0.0) {
        std::printf("EvaluateFormula / native C++ on %s: %.2f (%.1f ns against %.1f ns)\n",
                    DefaultFormula, engine / native, engine, native);
    }
    benchmark::Shutdown();
    return 0;
}
