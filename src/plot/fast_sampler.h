// The surface sampler on every core: the grid's columns are dealt out in chunks to a small
// pool of threads made once, each evaluating its columns in blocks (engine/batch_eval.h)
// with its own stacks, and all are joined before the call returns. SampleSurface is this
// sampler. The outcome is bit for bit that of the point-by-point sampler
// (SampleSurfaceSequential): heights, statistics, the last status, RandomState and the
// variables x, y, r, theta left at the last grid point.
#pragma once

#include "engine/math_kernel.h"
#include "plot/plot_state.h"

#include <cmath>

namespace morlaine {

// Polar coordinates of a grid point, as both samplers compute them: r = sqrt(x x + y y)
// and theta measured from the y axis towards the x axis (0 on +y, pi/2 on +x).
inline double PointRadius(double x, double y) {
    return std::sqrt(mathk::AddLeftNaN(x * x, y * y));
}
inline double PointTheta(double x, double y) {
    return mathk::Atan2(x, y);
}

// Samples plot.Code over the grid into Heights and the statistics. Like the engine it
// drives, it serves one caller at a time (the user-interface thread); it allocates nothing
// after its first call, which makes the threads and their scratch once.
SampleResult SampleSurfaceFast(PlotState &plot);

// The point-by-point sampler: the reference that SampleSurfaceFast matches bit for bit.
SampleResult SampleSurfaceSequential(PlotState &plot);

// Threads that share the sampling, the caller's included (1 on a single core).
int SamplerThreadCount();
// Caps the threads used from now on (at least 1; for tests and measurements).
void LimitSamplerThreads(int threads);

} // namespace morlaine
