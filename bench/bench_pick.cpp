// The pick on a 1024 x 1024 grid (1023 segments a side), on one thread: a ray that grazes
// the whole flat surface and meets it only at the far corner, the worst case of the walk
// (every one of its 2046 cells tested); a ray level over the surface that meets nothing;
// the centre of the default view of the default surface; and the formula's value at a
// point. Times are wall-clock. After the timings the program prints "ratio NAME VALUE"
// lines: each median time over the limit a pick must keep within (1 ms), so that a value
// below 1 is within it.
#include "engine/eval.h"
#include "plot/camera.h"
#include "plot/drawn_surface.h"
#include "plot/pick.h"
#include "plot/plot_state.h"
#include "plot/sampler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace morlaine;

constexpr double LimitSeconds = 1e-3;

std::unique_ptr<PlotState> Plot;

void Prepare(bool flat) {
    Plot = std::make_unique<PlotState>();
    SetupPlotDefaults(*Plot);
    Plot->Xsegs = Plot->Ysegs = MaxSegs;
    Plot->ShowFaces = true;
    Plot->DrawMethod = CellsMethod;
    if (flat) {
        for (auto &column : Plot->Heights)
            for (float &h : column)
                h = 0;
        NewHeightsGeneration(*Plot);
    } else {
        CompileFormula(DefaultFormula, Plot->Code);
        SampleSurface(*Plot);
    }
}

void RunRay(benchmark::State &state, const Ray ray, bool hits) {
    SurfacePoint hit;
    for (auto _ : state) {
        const bool met = PickAlongRay(*Plot, ray, hit);
        benchmark::DoNotOptimize(met);
        benchmark::DoNotOptimize(hit);
        if (met != hits) {
            state.SkipWithError("the ray met what it should not");
            return;
        }
    }
}

// From above the corner (-10, -10) down to just below the surface at the corner (10, 10):
// over every cell of the diagonal, meeting the surface in the last ones.
void Grazing(benchmark::State &state) {
    Prepare(true);
    RunRay(state, Ray{{-10, -10, 1e-3}, {20, 20, -1.001e-3}}, true);
}

// Level over the whole diagonal, a little above the surface: nothing is met.
void Level(benchmark::State &state) {
    Prepare(true);
    RunRay(state, Ray{{-10.5, -10.4, 1e-3}, {21, 20.9, 0}}, false);
}

// The default view (1080 x 946) of the default surface, at its centre pixel.
void ViewCentre(benchmark::State &state) {
    Prepare(false);
    const Camera camera = CameraOf(*Plot, {1080, 946});
    SurfacePoint hit;
    for (auto _ : state) {
        const bool met = PickPixel(*Plot, camera, 540, 473, hit);
        benchmark::DoNotOptimize(met);
        benchmark::DoNotOptimize(hit);
    }
}

void ValueAt(benchmark::State &state) {
    Prepare(false);
    for (auto _ : state) {
        const PointValue v = FormulaValueAt(*Plot, 1.25, -3);
        benchmark::DoNotOptimize(v);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times; // seconds, the median of the repetitions
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
                run.aggregate_name == "median")
                times[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
};

} // namespace

int main(int argc, char **argv) {
    StartEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const struct {
        const char *Name;
        void (*Run)(benchmark::State &);
    } runs[] = {{"pick_1024_grazing", Grazing},
                {"pick_1024_level_miss", Level},
                {"pick_1024_view_centre", ViewCentre},
                {"value_at_point", ValueAt}};
    for (const auto &r : runs)
        benchmark::RegisterBenchmark(r.Name, r.Run)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto &r : runs)
        if (const auto it = reporter.times.find(r.Name); it != reporter.times.end())
            std::printf("ratio %s_vs_1ms %.4f\n", r.Name, it->second / LimitSeconds);
    return 0;
}
