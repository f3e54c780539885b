// The point-by-point sampler, the definition of the sampling: one EvaluateFormula per grid
// point in sampling order. The program runs SampleSurface (plot/fast_sampler.cpp), which
// the tests hold to this one.
#include "plot/sampler.h"

#include "plot/plot_state.h"

#include <cassert>
#include <cmath>

namespace morlaine {

// The point-by-point sampler: the definition of the sampling, which SampleSurface (on
// every core, plot/fast_sampler.cpp) reproduces bit for bit and the tests hold it to.
SampleResult SampleSurfaceSequential(PlotState &plot) {
    assert(GridInRange(plot));
    NewHeightsGeneration(plot);

    const morlaine::Code &code = plot.Code;
    const int32_t xsegs = plot.Xsegs, ysegs = plot.Ysegs;
    const int32_t varR = plot.VarR, varTheta = plot.VarTheta;

    double heightMin = HeightExtremeSeed;
    double heightMax = -HeightExtremeSeed;
    double sum = 0;
    int32_t count = 0;

    for (int32_t i = 0; i <= xsegs; ++i) {
        const double x = GridCoordinate(plot.Xmin, plot.Xmax, i, xsegs);
        SetVariable(SlotX, x);
        float *column = plot.Heights[i];
        for (int32_t j = 0; j <= ysegs; ++j) {
            const double y = GridCoordinate(plot.Ymin, plot.Ymax, j, ysegs);
            const double r = PointRadius(x, y);
            const double theta = PointTheta(x, y);
            SetVariable(SlotY, y);
            SetVariable(varR, r);
            SetVariable(varTheta, theta);

            const double h = EvaluateFormula(code);
            const float stored = static_cast<float>(h);
            column[j] = stored;

            // A not-a-number sample is kept in the grid but describes no height: it
            // would otherwise reset the maximum and poison the average.
            if (std::isnan(stored)) {
                continue;
            }
            const double s = stored;
            if (s > heightMax) {
                heightMax = s;
            }
            if (s < heightMin) {
                heightMin = s;
            }
            if (Engine.EvalStatus == StatusOk) {
                sum += s;
                ++count;
            }
        }
    }

    plot.HeightMin = heightMin;
    plot.HeightMax = heightMax;
    // No successful sample: 0 / 0, a not-a-number average that the z fit refuses.
    plot.HeightAvg = sum / count;

    return {Engine.EvalStatus, count};
}

} // namespace morlaine
