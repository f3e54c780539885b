// The surface samplers: SampleSurface, which the program runs (the grid in blocks on every
// core, engine/batch_eval.h), and SampleSurfaceSequential, the point-by-point definition
// of the sampling that SampleSurface matches bit for bit: heights, statistics, the last
// status, RandomState and the variables x, y, r, theta left at the last grid point.
#pragma once

#include "engine/math_kernel.h"

#include <cmath>
#include <cstdint>

namespace morlaine {

struct PlotState;

struct SampleResult {
    int32_t Status = 0;      // EvalStatus of the last grid point evaluated
    int32_t SampleCount = 0; // samples that evaluated with status 0 and a number
    // SampleSurface's memory could not be had: nothing was sampled, and the plot state and
    // the engine are as they were.
    bool OutOfMemory = false;
};

// Evaluates plot.Code (compiled without error) over the grid into Heights and the
// statistics, x outer and y inner, with x, y, r and theta set for every point (theta =
// atan2(x, y): 0 on +y, pi/2 on +x). Every result is stored as a float; the extremes
// and the average use the stored value. A failed sample is stored and enters the
// extremes but not the average; a not-a-number sample is stored and enters neither.
// With no counted sample HeightAvg is not a number. Requires GridInRange(plot).
// Like the engine it drives, it serves one caller at a time (the user-interface thread);
// it allocates nothing after its first call that can have its memory (the job, its polar
// grid and the threads' scratch, made once and kept: only calls before that one can be
// OutOfMemory), and
// keeps the grid points' r and theta for the next call while the grid's coordinates stay
// the same (16 MiB at the largest grid). Its threads are the shared workers
// (cpu/workers.h; LimitWorkers caps them).
SampleResult SampleSurface(PlotState &plot);

// The same, one point after the other through EvaluateFormula: the reference.
SampleResult SampleSurfaceSequential(PlotState &plot);

// Polar coordinates of a grid point, as both samplers compute them: r = sqrt(x x + y y)
// and theta measured from the y axis towards the x axis (0 on +y, pi/2 on +x).
inline double PointRadius(double x, double y) {
    return std::sqrt(mathk::AddLeftNaN(x * x, y * y));
}
inline double PointTheta(double x, double y) {
    return mathk::Atan2(x, y);
}

} // namespace morlaine
