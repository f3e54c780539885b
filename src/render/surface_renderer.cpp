#include "render/surface_renderer.h"
#include "render/gl_sink.h"

#include "cpu/vector_code.h"
#include "cpu/workers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include <sys/mman.h>

// The column kernel is plain loops over one column that the compiler turns into vector
// code, one copy per vector width (cpu/vector_code.h). Every step is an exactly rounded
// operation (conversions, +, -, *, /, sqrt, floor, comparisons) and contraction into fused
// multiply-adds is off for this library, so every copy gives the bits of the per-point rules.

namespace morlaine {

namespace {

constexpr size_t PlaneSize = static_cast<size_t>(GridSize) * GridSize;
// Columns taken at a time by a thread.
constexpr int ChunkColumns = 16;
// Below this many points one thread does the whole grid: waking another costs more.
constexpr int64_t ParallelPoints = 16384;

// Memory for the point records, in huge pages where the system gives them: the lines of
// constant y step a whole column between points, and with small pages every step would
// miss the address cache.
struct RecordMemory {
    static constexpr size_t Align = size_t(2) << 20;
    static constexpr size_t Bytes = (PlaneSize * sizeof(PointRecord) + Align - 1) / Align * Align;
    PointRecord *Records = nullptr;
    RecordMemory() {
        void *p = std::aligned_alloc(Align, Bytes);
        if (p == nullptr)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(p, Bytes, MADV_HUGEPAGE);
#endif
        Records = static_cast<PointRecord *>(p);
    }
    ~RecordMemory() {
        std::free(Records);
    }
    RecordMemory(const RecordMemory &) = delete;
    RecordMemory &operator=(const RecordMemory &) = delete;
};

// The frame's scratch, made once and overwritten by every frame.
struct Scratch {
    RecordMemory Points;
    std::unique_ptr<uint8_t[]> SplitAC{new uint8_t[PlaneSize]};
    float X[GridSize] = {}, Y[GridSize] = {};
};

// Z scale over the grid spacing along x and y, once per frame, for the normals.
struct FrameFactors {
    float SlopeX = 0, SlopeY = 0;
};

// What every thread needs to compute its columns.
struct Job {
    const PlotState *Plot = nullptr;
    Scratch *Out = nullptr;
    FrameFactors Factors;
    bool Cells = false;
    int32_t Columns = 0;
};

// Per-column temporaries of one thread: the attributes of a column computed plane by
// plane (which vectorises), then laid out as records.
struct ColumnTemp {
    float Gx[GridSize], Gy[GridSize];
    float Z[GridSize], Red[GridSize], Green[GridSize], Blue[GridSize];
    float NormalX[GridSize], NormalY[GridSize], NormalZ[GridSize];
};

// The drawn height, colour and normal of column i, rows 0..ysegs, and the split of the
// cells (i, 0..ysegs-1) when asked: the per-point rules step for step.
template <bool Colours, bool Normals>
[[gnu::always_inline]] inline void ColumnBody(const PlotState &plot, const FrameFactors &f,
                                              Scratch &out, ColumnTemp &t, int i, bool cells) {
    const int ysegs = plot.Ysegs;
    const size_t base = static_cast<size_t>(i) * static_cast<size_t>(ysegs + 1);
    const float *__restrict h = plot.Heights[i];
    float *__restrict z = t.Z;
    const double zmax = plot.Zmax, zmin = plot.Zmin, zscale = plot.Zscale;
    const float zmaxF = static_cast<float>(zmax), zminF = static_cast<float>(zmin);
    // The clamp as selections, which vectorise: above Zmax becomes Zmax, then anything not
    // at least Zmin (NaN included) becomes Zmin, each bound rounded to single; then scaled.
    auto drawn = [&](float v) {
        v = v > zmax ? zmaxF : v;
        v = v >= zmin ? v : zminF;
        return static_cast<float>(static_cast<double>(v) * zscale);
    };
    for (int j = 0; j <= ysegs; ++j)
        z[j] = drawn(h[j]);
    if constexpr (Colours) {
        float *__restrict r = t.Red;
        float *__restrict g = t.Green;
        float *__restrict b = t.Blue;
        for (int j = 0; j <= ysegs; ++j) {
            const double s = static_cast<float>(zscale * h[j]);
            r[j] = BandColour(0.1, s);
            g[j] = BandColour(0.23, s);
            b[j] = BandColour(0.5, s);
        }
    }
    if constexpr (Normals) {
        const double sy = f.SlopeY, sx = f.SlopeX;
        float *__restrict gy = t.Gy;
        gy[0] = static_cast<float>((double(h[1]) - h[0]) * sy);
        if (ysegs > 0)
            gy[ysegs] = static_cast<float>((double(h[ysegs]) - h[ysegs - 1]) * sy);
        const double halfY = sy * 0.5;
        for (int j = 1; j < ysegs; ++j)
            gy[j] = static_cast<float>((double(h[j + 1]) - h[j - 1]) * halfY);
        // Along x the column's place decides the difference for every row alike.
        const float *__restrict hn;
        const float *__restrict hp;
        double fx;
        if (i == 0)
            hn = plot.Heights[1], hp = plot.Heights[0], fx = sx;
        else if (i == plot.Xsegs)
            hn = plot.Heights[i], hp = plot.Heights[i - 1], fx = sx;
        else
            hn = plot.Heights[i + 1], hp = plot.Heights[i - 1], fx = sx * 0.5;
        float *__restrict gx = t.Gx;
        for (int j = 0; j <= ysegs; ++j)
            gx[j] = static_cast<float>((double(hn[j]) - hp[j]) * fx);
        float *__restrict nx = t.NormalX;
        float *__restrict ny = t.NormalY;
        float *__restrict nz = t.NormalZ;
        for (int j = 0; j <= ysegs; ++j) {
            const float gxj = gx[j], gyj = gy[j];
            const float n =
                static_cast<float>(1.0 / std::sqrt(double(gxj) * gxj + double(gyj) * gyj + 1.0));
            nx[j] = -static_cast<float>(double(gxj) * n);
            ny[j] = -static_cast<float>(double(gyj) * n);
            nz[j] = n;
        }
    }
    PointRecord *__restrict rec = out.Points.Records + base;
    for (int j = 0; j <= ysegs; ++j) {
        rec[j].Z = z[j];
        if constexpr (Colours) {
            rec[j].Red = t.Red[j];
            rec[j].Green = t.Green[j];
            rec[j].Blue = t.Blue[j];
        }
        if constexpr (Normals) {
            rec[j].NormalX = t.NormalX[j];
            rec[j].NormalY = t.NormalY[j];
            rec[j].NormalZ = t.NormalZ[j];
        }
    }
    if (cells && i < plot.Xsegs) {
        // Cell (i, j) has corners A (i, j), B (i + 1, j), C (i + 1, j + 1), D (i, j + 1);
        // the drawn heights of column i + 1 are recomputed here, as another thread may
        // still be computing that column.
        const float *__restrict h1 = plot.Heights[i + 1];
        const double x0 = out.X[i], x1 = out.X[i + 1];
        const float *__restrict y = out.Y;
        uint8_t *__restrict split = out.SplitAC.get() + static_cast<size_t>(i) * ysegs;
        for (int j = 0; j < ysegs; ++j) {
            const double za = z[j], zd = z[j + 1];
            const double zb = drawn(h1[j]), zc = drawn(h1[j + 1]);
            const double y0 = y[j], y1 = y[j + 1];
            const double acx = x0 - x1, acy = y0 - y1, acz = za - zc;
            const double bdx = x1 - x0, bdy = y0 - y1, bdz = zb - zd;
            const float d1 = static_cast<float>(acx * acx + acy * acy + acz * acz);
            const float d2 = static_cast<float>(bdx * bdx + bdy * bdy + bdz * bdz);
            split[j] = !(d1 >= d2);
        }
    }
}

// Columns first..last-1 with the flags' choices made once.
MORLAINE_WIDEST void ComputeColumns(const Job &job, ColumnTemp &t, int first, int last) {
    const PlotState &plot = *job.Plot;
    const int flags = (plot.ColourBands ? 1 : 0) | (plot.Lighting ? 2 : 0);
    for (int i = first; i < last; ++i) {
        switch (flags) {
        case 0:
            ColumnBody<false, false>(plot, job.Factors, *job.Out, t, i, job.Cells);
            break;
        case 1:
            ColumnBody<true, false>(plot, job.Factors, *job.Out, t, i, job.Cells);
            break;
        case 2:
            ColumnBody<false, true>(plot, job.Factors, *job.Out, t, i, job.Cells);
            break;
        default:
            ColumnBody<true, true>(plot, job.Factors, *job.Out, t, i, job.Cells);
        }
    }
}

// Per-thread temporaries, made once for every thread the workers may use.
ColumnTemp &TempOf(int thread) {
    static const std::unique_ptr<ColumnTemp[]> temps =
        std::make_unique<ColumnTemp[]>(static_cast<size_t>(cpu::WorkerCount()));
    return temps[static_cast<size_t>(thread)];
}

Scratch &TheScratch() {
    static const std::unique_ptr<Scratch> scratch = std::make_unique<Scratch>();
    return *scratch;
}

} // namespace

FrameAttributes ComputeFrameAttributes(const PlotState &plot, bool cells) {
    Scratch &s = TheScratch();
    FrameAttributes a;
    a.Stride = plot.Ysegs + 1;
    a.X = s.X, a.Y = s.Y, a.Points = s.Points.Records;
    a.SplitAC = s.SplitAC.get();
    if (plot.Xsegs < 0 || plot.Ysegs < 0 || plot.Xsegs > MaxSegs || plot.Ysegs > MaxSegs)
        return a;
    for (int i = 0; i <= plot.Xsegs; ++i)
        s.X[i] = static_cast<float>(GridCoordinate(plot.Xmin, plot.Xmax, i, plot.Xsegs));
    for (int j = 0; j <= plot.Ysegs; ++j)
        s.Y[j] = static_cast<float>(GridCoordinate(plot.Ymin, plot.Ymax, j, plot.Ysegs));
    Job job;
    job.Plot = &plot;
    job.Out = &s;
    job.Factors = {static_cast<float>(plot.Zscale / ((plot.Xmax - plot.Xmin) / plot.Xsegs)),
                   static_cast<float>(plot.Zscale / ((plot.Ymax - plot.Ymin) / plot.Ysegs))};
    job.Cells = cells;
    job.Columns = plot.Xsegs + 1;
    const int32_t chunks = (job.Columns + ChunkColumns - 1) / ChunkColumns;
    const int64_t points = int64_t(job.Columns) * (plot.Ysegs + 1);
    cpu::RunChunks(
        chunks, points < ParallelPoints ? 1 : cpu::WorkerLimit(), [&job](int32_t c, int thread) {
            const int first = c * ChunkColumns;
            ComputeColumns(job, TempOf(thread), first, std::min(first + ChunkColumns, job.Columns));
        });
    return a;
}

void DrawStrips(const PlotState &plot) {
    GLSink sink;
    DrawStrips(plot, sink);
}

void DrawCells(const PlotState &plot) {
    GLSink sink;
    DrawCells(plot, sink);
}

} // namespace morlaine
