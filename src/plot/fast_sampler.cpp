// SampleSurface, the sampler the program runs: the grid evaluated in blocks of points by the
// block evaluator, column chunks shared among the worker threads, the statistics kept lane by
// lane and summed in sampling order, so that every height and statistic is bit for bit what
// the point-by-point reference (plot/sampler.cpp) gives. Allocates nothing after its first
// call.
//
// r and theta depend on the grid point alone. They are kept from one sampling to the next
// while the grid's coordinates and the maths that computed them stay the same, so that a
// dragged parameter, or a new formula, resamples without computing them again; anything
// else that changes computes them afresh, with the very values a fresh computation gives.
#include "plot/sampler.h"

#include "plot/plot_state.h"

#include "cpu/vector_code.h"
#include "cpu/workers.h"
#include "engine/batch_eval.h"
#include "engine/math_kernel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cfenv>
#include <cmath>
#include <memory>

namespace morlaine {
namespace {

// Below this many points one thread does the whole grid: waking another costs more.
inline constexpr int64_t ParallelMinPoints = 4096;
// Columns are dealt out in chunks of about this many points.
inline constexpr int32_t ChunkPoints = 8192;

// Where each variable's value comes from during the sampling: the sampler writes x once
// per column and y, r, theta for every point, through SetVariable in that order, so a
// slot holds the last of these writes that reached it (a read-only or unknown slot takes
// none) or, failing them, its value in the table.
enum class Source : uint8_t { Table, X, Y, R, Theta };

// What r and theta of every grid point follow from: the grid's coordinates (by their bits,
// so that a zero's sign or a NaN counts), the instruction set of the arc tangent and the
// rounding mode.
struct PolarKey {
    uint64_t Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
    int32_t Xsegs = -1, Ysegs = -1;
    int32_t Isa = -1, Rounding = -1;

    bool operator==(const PolarKey &) const = default;
};

// r and theta of the grid's points as the samplings since the key last changed computed
// them: point j of column i at i * Rows + j. Reserved whole with the job; only the pages a
// grid reaches are ever touched.
struct PolarGrid {
    static constexpr std::size_t Points = std::size_t{GridSize} * GridSize;
    PolarKey Key;
    bool HaveR = false, HaveTheta = false;
    cpu::AlignedArray<double> R, Theta;
};

struct Job {
    BatchPlan Plan;
    Source Sources[VariableCapacity];
    double TableValues[VariableCapacity];
    bool NeedR = false, NeedTheta = false;
    PolarGrid Polar;
    double Xmin = 0, Xmax = 0;
    int32_t Xsegs = 0, Rows = 0;
    double Y[GridSize];
    uint32_t RandomStart = 0;
    PlotState *Plot = nullptr;
    // Heights of the samples that enter the average (0 for the others), in sampling order.
    float Contribution[GridSize * GridSize];
    // The columns are dealt out in chunks, in order, to whichever thread asks next.
    int32_t ChunkColumns = 1, ChunkCount = 0;
    std::atomic<uint8_t> ChunkDone[GridSize];
    int32_t LastStatus = 0; // of the last grid point, written by the thread that sampled it
};

// One thread's running extremes, lane by lane, and count.
constexpr int ExtremeLanes = 4;
// The lanes as one vector, whose comparisons and selections the compiler keeps whole.
typedef double Lanes __attribute__((vector_size(ExtremeLanes * sizeof(double))));
struct Extremes {
    double MaxLanes[ExtremeLanes] = {-HeightExtremeSeed, -HeightExtremeSeed, -HeightExtremeSeed,
                                     -HeightExtremeSeed};
    double MinLanes[ExtremeLanes] = {HeightExtremeSeed, HeightExtremeSeed, HeightExtremeSeed,
                                     HeightExtremeSeed};
    int32_t Count = 0;

    // Folds the lanes into max and min with the sampler's tests.
    void Fold(double &max, double &min) const {
        for (int l = 0; l < ExtremeLanes; ++l) {
            max = MaxLanes[l] > max ? MaxLanes[l] : max;
            min = MinLanes[l] < min ? MinLanes[l] : min;
        }
    }
};

struct Scratch {
    BatchWorkspace Work;
    alignas(64) double X[BatchBlockSize];
    alignas(64) double Values[BatchBlockSize];
    int8_t Status[BatchBlockSize];
    BatchVariables Variables;
};

// Columns [first, last) of the grid: heights, contributions to the average, extremes. One
// version per vector width (MORLAINE_VECTOR_VERSIONS, below).
[[gnu::always_inline]] inline void RunColumnsBody(Job &job, int32_t first, int32_t last, Scratch &s,
                                                  Extremes &ex) {
    double maxLanes[ExtremeLanes];
    double minLanes[ExtremeLanes];
    std::copy_n(ex.MaxLanes, ExtremeLanes, maxLanes);
    std::copy_n(ex.MinLanes, ExtremeLanes, minLanes);
    BatchVariables &vars = s.Variables;
    for (int slot = 0; slot < VariableCapacity; ++slot) {
        vars.Arrays[slot] = nullptr;
        vars.Scalars[slot] = job.TableValues[slot];
    }
    const int32_t rows = job.Rows;
    for (int32_t i = first; i < last; ++i) {
        const double x = GridCoordinate(job.Xmin, job.Xmax, i, job.Xsegs);
        float *column = job.Plot->Heights[i];
        for (int32_t j0 = 0; j0 < rows; j0 += BatchBlockSize) {
            const int n = std::min<int32_t>(BatchBlockSize, rows - j0);
            const double *y = job.Y + j0;
            const uint64_t firstPoint = static_cast<uint64_t>(i) * rows + j0;
            double *r = job.Polar.R.get() + firstPoint;
            double *theta = job.Polar.Theta.get() + firstPoint;
            if (job.NeedR && !job.Polar.HaveR) {
                for (int t = 0; t < n; ++t) {
                    r[t] = PointRadius(x, y[t]);
                }
            }
            if (job.NeedTheta && !job.Polar.HaveTheta) {
                std::fill_n(s.X, n, x);
                mathk::Atan2Block(s.X, y, theta, static_cast<std::size_t>(n));
            }
            for (int slot = 0; slot < VariableCapacity; ++slot) {
                switch (job.Sources[slot]) {
                case Source::Table:
                    break;
                case Source::X:
                    vars.Scalars[slot] = x;
                    break;
                case Source::Y:
                    vars.Arrays[slot] = y;
                    break;
                case Source::R:
                    vars.Arrays[slot] = r;
                    break;
                case Source::Theta:
                    vars.Arrays[slot] = theta;
                    break;
                }
            }
            RunBatch(job.Plan, vars, n, firstPoint, job.RandomStart, s.Work, s.Values, s.Status);

            // The statistics. The extremes are taken lane by lane (only zeros of opposite
            // signs tie without being the same value: SampleSurface settles those in
            // sampling order); the sum is left to the caller's thread, in sampling order.
            float *contribution = job.Contribution + firstPoint;
            int32_t counted = 0;
            for (int t = 0; t < n; ++t) {
                const float stored = static_cast<float>(s.Values[t]);
                column[j0 + t] = stored;
                const bool ok = s.Status[t] == StatusOk && stored == stored;
                counted += ok ? 1 : 0;
                contribution[t] = ok ? stored : 0.0f;
            }
            ex.Count += counted;
            const float *heights = column + j0;
            int t = 0;
            // Lane l takes the heights t with t % 4 == l of each whole group of four, lane 0
            // the rest; v > m ? v : m and v < m ? v : m leave a lane as it is for a NaN
            // sample (and compile to the vector maximum and minimum).
            Lanes maxV = {maxLanes[0], maxLanes[1], maxLanes[2], maxLanes[3]};
            Lanes minV = {minLanes[0], minLanes[1], minLanes[2], minLanes[3]};
            for (; t + ExtremeLanes <= n; t += ExtremeLanes) {
                const Lanes v = {heights[t], heights[t + 1], heights[t + 2], heights[t + 3]};
                maxV = v > maxV ? v : maxV;
                minV = v < minV ? v : minV;
            }
            for (int l = 0; l < ExtremeLanes; ++l) {
                maxLanes[l] = maxV[l];
                minLanes[l] = minV[l];
            }
            for (; t < n; ++t) {
                const double v = heights[t];
                maxLanes[0] = v > maxLanes[0] ? v : maxLanes[0];
                minLanes[0] = v < minLanes[0] ? v : minLanes[0];
            }
            if (i == job.Xsegs && j0 + n == rows) {
                job.LastStatus = s.Status[n - 1];
            }
        }
    }
    std::copy_n(maxLanes, ExtremeLanes, ex.MaxLanes);
    std::copy_n(minLanes, ExtremeLanes, ex.MinLanes);
}
MORLAINE_VECTOR_VERSIONS(RunColumns, RunColumnsBody)

// Adds the contributions of chunk c to the running sum, in sampling order.
double SumChunk(const Job &job, int32_t c, double sum) {
    const int64_t first = static_cast<int64_t>(c) * job.ChunkColumns * job.Rows;
    const int64_t last =
        std::min<int64_t>(first + static_cast<int64_t>(job.ChunkColumns) * job.Rows,
                          static_cast<int64_t>(job.Xsegs + 1) * job.Rows);
    for (int64_t p = first; p < last; ++p) {
        sum += job.Contribution[p];
    }
    return sum;
}

// The job and its polar grid, made by the first sampling that can have their memory; null
// while it cannot be had.
Job *TheJob() {
    static std::unique_ptr<Job> job;
    if (job != nullptr)
        return job.get();
    std::unique_ptr<Job> made = cpu::MakeOrNull<Job>(cpu::MemoryUse::SamplerJob);
    if (made == nullptr)
        return nullptr;
    constexpr std::size_t align = 64;
    made->Polar.R =
        cpu::AlignedArrayOrNull<double>(PolarGrid::Points, align, cpu::MemoryUse::SamplerPolar);
    made->Polar.Theta =
        cpu::AlignedArrayOrNull<double>(PolarGrid::Points, align, cpu::MemoryUse::SamplerPolar);
    if (made->Polar.R == nullptr || made->Polar.Theta == nullptr)
        return nullptr;
    job = std::move(made);
    return job.get();
}

// The first stored zero in sampling order, with its sign (called only when there is one).
double FirstZero(const PlotState &plot, int32_t xsegs, int32_t ysegs) {
    for (int32_t i = 0; i <= xsegs; ++i) {
        for (int32_t j = 0; j <= ysegs; ++j) {
            if (plot.Heights[i][j] == 0.0f) {
                return plot.Heights[i][j];
            }
        }
    }
    return 0.0;
}

} // namespace

SampleResult SampleSurface(PlotState &plot) {
    assert(GridInRange(plot));
    Job *const madeJob = TheJob();
    Scratch *const scratch = cpu::PerThread<Scratch>();
    if (madeJob == nullptr || scratch == nullptr) {
        SampleResult refused;
        refused.OutOfMemory = true;
        return refused;
    }
    Job &job = *madeJob;
    NewHeightsGeneration(plot);
    const int32_t xsegs = plot.Xsegs, ysegs = plot.Ysegs;
    const int32_t varR = plot.VarR, varTheta = plot.VarTheta;

    PlanBatch(plot.Code, job.Plan);
    for (int slot = 0; slot < VariableCapacity; ++slot) {
        job.Sources[slot] = Source::Table;
        job.TableValues[slot] = Engine.VariableTable.Values[slot];
    }
    const int32_t writes[4] = {SlotX, SlotY, varR, varTheta};
    const Source sources[4] = {Source::X, Source::Y, Source::R, Source::Theta};
    for (int k = 0; k < 4; ++k) {
        if (VariableWritable(writes[k])) {
            job.Sources[writes[k]] = sources[k];
        }
    }
    job.NeedR = job.NeedTheta = false;
    for (int slot = 0; slot < VariableCapacity; ++slot) {
        if (job.Plan.Reads[slot] && !job.Plan.StackFault) {
            job.NeedR = job.NeedR || job.Sources[slot] == Source::R;
            job.NeedTheta = job.NeedTheta || job.Sources[slot] == Source::Theta;
        }
    }
    job.Xmin = plot.Xmin;
    job.Xmax = plot.Xmax;
    job.Xsegs = xsegs;
    job.Rows = ysegs + 1;
    for (int32_t j = 0; j <= ysegs; ++j) {
        job.Y[j] = GridCoordinate(plot.Ymin, plot.Ymax, j, ysegs);
    }
    job.RandomStart = Engine.RandomState;
    job.Plot = &plot;

    const PolarKey key{std::bit_cast<uint64_t>(plot.Xmin),
                       std::bit_cast<uint64_t>(plot.Xmax),
                       std::bit_cast<uint64_t>(plot.Ymin),
                       std::bit_cast<uint64_t>(plot.Ymax),
                       xsegs,
                       ysegs,
                       static_cast<int32_t>(cpu::CurrentIsa()),
                       std::fegetround()};
    PolarGrid &polar = job.Polar;
    if (polar.Key != key) {
        polar.Key = key;
        polar.HaveR = polar.HaveTheta = false;
    }

    // Chunks of whole columns, of about ChunkPoints points but at least eight per thread,
    // so that the threads finish close together.
    const int32_t columns = xsegs + 1;
    const int64_t points = static_cast<int64_t>(columns) * job.Rows;
    const int threads =
        std::min(cpu::ThreadsFor(points, ParallelMinPoints), static_cast<int>(columns));
    job.ChunkColumns =
        std::max<int32_t>(1, std::min<int32_t>(ChunkPoints / job.Rows, columns / (8 * threads)));
    job.ChunkCount = (columns + job.ChunkColumns - 1) / job.ChunkColumns;
    for (int32_t c = 0; c < job.ChunkCount; ++c) {
        job.ChunkDone[c].store(0, std::memory_order_relaxed);
    }
    // The caller's thread (thread 0) runs the sum on over every chunk finished so far, in
    // order, after each of its own; the rest is summed once all are done.
    Extremes extremes[cpu::MaxWorkers];
    double sum = 0;
    int32_t summed = 0;
    cpu::RunChunks(job.ChunkCount, threads, [&](int32_t c, int thread) {
        const int32_t first = c * job.ChunkColumns;
        RunColumns(job, first, std::min(first + job.ChunkColumns, columns), scratch[thread],
                   extremes[thread]);
        job.ChunkDone[c].store(1, std::memory_order_release);
        if (thread == 0) {
            while (summed < job.ChunkCount &&
                   job.ChunkDone[summed].load(std::memory_order_acquire) != 0) {
                sum = SumChunk(job, summed++, sum);
            }
        }
    });
    for (; summed < job.ChunkCount; ++summed) {
        sum = SumChunk(job, summed, sum);
    }
    // Marked held only now: during the run the threads read them as they were.
    polar.HaveR = polar.HaveR || job.NeedR;
    polar.HaveTheta = polar.HaveTheta || job.NeedTheta;

    // Every thread's extremes; ties between equal values are settled below.
    double max = -HeightExtremeSeed, min = HeightExtremeSeed;
    int32_t count = 0;
    for (int k = 0; k < threads; ++k) {
        extremes[k].Fold(max, min);
        count += extremes[k].Count;
    }

    // A zero extreme is the first zero sampled, as in the point-by-point order: up to then
    // every sample was below it (above it for the minimum) and equal values do not replace.
    if (max == 0.0 || min == 0.0) {
        const double zero = FirstZero(plot, xsegs, ysegs);
        max = max == 0.0 ? zero : max;
        min = min == 0.0 ? zero : min;
    }
    plot.HeightMin = min;
    plot.HeightMax = max;
    plot.HeightAvg = sum / count;

    // The variables as the last grid point left them, and the generator where the
    // point-by-point run leaves it.
    const double xLast = GridCoordinate(plot.Xmin, plot.Xmax, xsegs, xsegs);
    const double yLast = job.Y[ysegs];
    SetVariable(SlotX, xLast);
    SetVariable(SlotY, yLast);
    SetVariable(varR, PointRadius(xLast, yLast));
    SetVariable(varTheta, PointTheta(xLast, yLast));
    Engine.RandomState =
        AdvanceRandom(job.RandomStart,
                      static_cast<uint64_t>(points) * static_cast<uint64_t>(job.Plan.RndPerPoint));
    Engine.EvalStatus = job.LastStatus;
    return {job.LastStatus, count};
}

} // namespace morlaine
