#include "render/surface_renderer.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include <sys/mman.h>

// The column kernels are plain loops over one column that the compiler turns into vector
// code; where the processor has AVX2 a second copy is compiled for it and chosen at run
// time. Every step is an exactly rounded operation (conversions, +, -, *, /, sqrt, floor,
// comparisons) and contraction into fused multiply-adds is off for this library, so both
// copies give the same bits as the per-point functions of the header. Building with
// MORLAINE_RENDER_SCALAR leaves only the plain copy.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) &&                             \
    !defined(MORLAINE_RENDER_SCALAR)
#define MORLAINE_RENDER_AVX2 1
#endif

namespace morlaine {

namespace {

constexpr size_t PlaneSize = static_cast<size_t>(GridSize) * GridSize;
constexpr int MaxThreads = 8;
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

// What every thread needs to compute its columns.
struct Job {
    const PlotState *Plot = nullptr;
    Scratch *Out = nullptr;
    FrameFactors Factors;
    bool Cells = false;
    int32_t Columns = 0;
    // The caller's floating-point environment (rounding, exception masks): every thread
    // computes under it, so that all columns round alike.
    std::fenv_t Env;
    std::atomic<int32_t> NextChunk{0};
};

// Per-column temporaries of one thread: the attributes of a column computed plane by
// plane (which vectorises), then laid out as records.
struct ColumnTemp {
    float Gx[GridSize], Gy[GridSize];
    float Z[GridSize], Red[GridSize], Green[GridSize], Blue[GridSize];
    float NormalX[GridSize], NormalY[GridSize], NormalZ[GridSize];
};

// The drawn height, colour and normal of column i, rows 0..ysegs, and the split of the
// cells (i, 0..ysegs-1) when asked. The same arithmetic as ClampedHeight, BandColour,
// VertexNormal and the cell split, step for step.
template <bool Colours, bool Normals>
inline void ColumnBody(const PlotState &plot, const FrameFactors &f, Scratch &out, ColumnTemp &t,
                       int i, bool cells) {
    const int ysegs = plot.Ysegs;
    const size_t base = static_cast<size_t>(i) * static_cast<size_t>(ysegs + 1);
    const float *__restrict h = plot.Heights[i];
    float *__restrict z = t.Z;
    const double zmax = plot.Zmax, zmin = plot.Zmin, zscale = plot.Zscale;
    const float zmaxF = static_cast<float>(zmax), zminF = static_cast<float>(zmin);
    // ClampedHeight as selections, which vectorise.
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

template <bool Colours, bool Normals>
void ColumnsPlain(const Job &job, ColumnTemp &t, int first, int last) {
    for (int i = first; i < last; ++i)
        ColumnBody<Colours, Normals>(*job.Plot, job.Factors, *job.Out, t, i, job.Cells);
}

#ifdef MORLAINE_RENDER_AVX2
template <bool Colours, bool Normals>
__attribute__((target("avx2"))) void ColumnsAvx2(const Job &job, ColumnTemp &t, int first,
                                                 int last) {
    for (int i = first; i < last; ++i)
        ColumnBody<Colours, Normals>(*job.Plot, job.Factors, *job.Out, t, i, job.Cells);
}
#endif

using ColumnsFn = void (*)(const Job &, ColumnTemp &, int, int);

std::atomic<bool> vectorCode{true};

ColumnsFn Kernel(const PlotState &plot) {
    const int flags = (plot.ColourBands ? 1 : 0) | (plot.Lighting ? 2 : 0);
#ifdef MORLAINE_RENDER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && vectorCode.load(std::memory_order_relaxed)) {
        constexpr ColumnsFn fns[4] = {ColumnsAvx2<false, false>, ColumnsAvx2<true, false>,
                                      ColumnsAvx2<false, true>, ColumnsAvx2<true, true>};
        return fns[flags];
    }
#endif
    constexpr ColumnsFn fns[4] = {ColumnsPlain<false, false>, ColumnsPlain<true, false>,
                                  ColumnsPlain<false, true>, ColumnsPlain<true, true>};
    return fns[flags];
}

// Chunks of columns taken in turn until none is left.
void Share(Job &job, ColumnsFn fn, ColumnTemp &t) {
    for (;;) {
        const int32_t first = job.NextChunk.fetch_add(ChunkColumns, std::memory_order_relaxed);
        if (first >= job.Columns)
            return;
        fn(job, t, first, std::min(first + ChunkColumns, job.Columns));
    }
}

// The threads made once for the life of the program; each frame wakes them, runs its own
// share on the caller's thread and waits for theirs.
class Pool {
public:
    Pool() {
        const unsigned hw = std::thread::hardware_concurrency();
        const int threads = std::clamp(static_cast<int>(hw), 1, MaxThreads);
        temps_ = std::make_unique<ColumnTemp[]>(static_cast<size_t>(threads));
        for (int k = 1; k < threads; ++k) {
            try {
                workers_[k - 1] = std::thread([this, k] { Serve(k); });
            } catch (...) {
                break; // no more threads: the ones made share the work
            }
            ++threadCount_;
        }
        limit_ = threadCount_;
    }

    ~Pool() {
        stop_.store(true);
        generation_.fetch_add(1);
        generation_.notify_all();
        for (int k = 0; k + 1 < threadCount_; ++k)
            workers_[k].join();
    }

    int Threads() const { return threadCount_; }
    void Limit(int threads) { limit_ = std::clamp(threads, 1, threadCount_); }

    void Run(Job &job, ColumnsFn fn) {
        const int64_t points = int64_t(job.Columns) * (job.Plot->Ysegs + 1);
        const int threads = points < ParallelPoints ? 1 : limit_;
        if (threads == 1) {
            Share(job, fn, temps_[0]);
            return;
        }
        job_ = &job;
        fn_ = fn;
        threads_ = threads;
        pending_.store(threadCount_ - 1);
        generation_.fetch_add(1);
        generation_.notify_all();
        Share(job, fn, temps_[0]);
        for (int p = pending_.load(); p != 0; p = pending_.load())
            pending_.wait(p);
    }

private:
    // Every worker answers every start, with or without a share, so that none can miss
    // the next.
    void Serve(int k) {
        uint32_t seen = 0;
        for (;;) {
            generation_.wait(seen);
            seen = generation_.load();
            if (stop_.load())
                return;
            if (k < threads_) {
                std::fesetenv(&job_->Env);
                Share(*job_, fn_, temps_[static_cast<size_t>(k)]);
            }
            if (pending_.fetch_sub(1) == 1)
                pending_.notify_one();
        }
    }

    std::unique_ptr<ColumnTemp[]> temps_;
    std::thread workers_[MaxThreads - 1];
    int threadCount_ = 1;
    int limit_ = 1;
    std::atomic<uint32_t> generation_{0};
    std::atomic<int> pending_{0};
    std::atomic<bool> stop_{false};
    Job *job_ = nullptr;
    ColumnsFn fn_ = nullptr;
    int threads_ = 0;
};

Pool &ThePool() {
    static Pool pool;
    return pool;
}

Scratch &TheScratch() {
    static const std::unique_ptr<Scratch> scratch = std::make_unique<Scratch>();
    return *scratch;
}

} // namespace

FrameAttributes ComputeFrameAttributes(const PlotState &plot, bool cells) {
    Scratch &s = TheScratch();
    FrameAttributes a;
    a.Factors = ComputeFrameFactors(plot);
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
    job.Factors = a.Factors;
    job.Cells = cells;
    job.Columns = plot.Xsegs + 1;
    std::fegetenv(&job.Env);
    ThePool().Run(job, Kernel(plot));
    return a;
}

void UseVectorFrameCode(bool on) {
    vectorCode.store(on);
}

int FrameThreadCount() {
    return ThePool().Threads();
}

void LimitFrameThreads(int threads) {
    ThePool().Limit(threads);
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
