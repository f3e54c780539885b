#include "render/frame_arrays.h"
#include "render/render_probes.h"

#include "plot/drawn_surface.h"

#include "cpu/vector_code.h"
#include "cpu/workers.h"

#include <algorithm>
#include <cassert>

// The column kernel is plain loops over one column that the compiler turns into vector
// code, one version per vector width (MORLAINE_VECTOR_VERSIONS, cpu/vector_code.h). Every
// step is an exactly rounded operation (conversions, +, -, *, /, sqrt, floor, comparisons)
// and contraction into fused multiply-adds is off for this library, so every version gives
// the bits of the per-point rules.

namespace morlaine {

namespace {

// Columns taken at a time by a thread.
constexpr int ChunkColumns = 16;
// Lines of constant y taken at a time by a thread.
constexpr int ChunkLines = 64;
// Below this many points one thread does the whole grid: waking another costs more.
constexpr int64_t ParallelPoints = 16384;

// The grid's coordinates for the frame being computed.
struct Coordinates {
    float X[GridSize] = {}, Y[GridSize] = {};
};

// Z scale over the grid spacing along x and y, once per frame, for the normals.
struct FrameFactors {
    float SlopeX = 0, SlopeY = 0;
};

// What every thread needs to compute its columns.
struct Job {
    const PlotState *Plot = nullptr;
    FrameMemory Out;
    const Coordinates *Grid = nullptr;
    FrameFactors Factors;
    bool Faces = false, Cells = false;
    // Whether the strips' face indices and the line indices are written (else the memory
    // holds them already).
    bool StripIndices = true, LineIndices = false;
    int32_t Columns = 0;
    // The point whose colour and normal go to CurrentAtEnd, when it is in a column's rows; a last
    // row of -1 leaves the choice to the split of the cell (LastColumn, Ysegs - 1).
    int32_t LastColumn = -1, LastRow = -1;
    FrameArrays::Current *CurrentAtEnd = nullptr;
};

// Per-column temporaries of one thread: the attributes of a column computed plane by
// plane (which vectorises), then laid out as the arrays' triples.
struct ColumnTemp {
    float Gx[GridSize], Gy[GridSize];
    float Z[GridSize], Red[GridSize], Green[GridSize], Blue[GridSize];
    float NormalX[GridSize], NormalY[GridSize], NormalZ[GridSize];
    uint8_t SplitAC[GridSize];
};

// The band colours of column h's rows 0..ysegs, plane by plane.
[[gnu::always_inline]] inline void ColumnColours(ColumnTemp &t, const float *__restrict h,
                                                 double zscale, int ysegs) {
    float *__restrict r = t.Red;
    float *__restrict g = t.Green;
    float *__restrict b = t.Blue;
    for (int j = 0; j <= ysegs; ++j) {
        const double s = static_cast<float>(zscale * h[j]);
        r[j] = BandColour(BandFrequency[0], s);
        g[j] = BandColour(BandFrequency[1], s);
        b[j] = BandColour(BandFrequency[2], s);
    }
}

// The normals of column i's rows 0..ysegs, plane by plane: the slopes along y and x
// (one-sided at the borders with the full factor, central inside with half of it), then
// the unit normal.
[[gnu::always_inline]] inline void ColumnNormals(const Job &job, ColumnTemp &t,
                                                 const float *__restrict h, int i, int ysegs) {
    const PlotState &plot = *job.Plot;
    const double sy = job.Factors.SlopeY, sx = job.Factors.SlopeX;
    float *__restrict gy = t.Gy;
    gy[0] = static_cast<float>((double(h[1]) - h[0]) * sy);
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

// The positions of a column, x the same for every row, as the array's triples from point
// `base` on.
[[gnu::always_inline]] inline void LayOutPositions(float *out, size_t base, float x,
                                                   const float *__restrict y,
                                                   const float *__restrict z, int ysegs) {
    float *__restrict pos = out + base * 3;
    for (int j = 0; j <= ysegs; ++j) {
        const size_t k = size_t(j) * 3;
        pos[k] = x;
        pos[k + 1] = y[j];
        pos[k + 2] = z[j];
    }
}

// Three planes of a column laid out as the array's triples from point `base` on.
[[gnu::always_inline]] inline void LayOut(float *out, size_t base, const float *__restrict p0,
                                          const float *__restrict p1, const float *__restrict p2,
                                          int ysegs) {
    float *__restrict to = out + base * 3;
    for (int j = 0; j <= ysegs; ++j) {
        const size_t k = size_t(j) * 3;
        to[k] = p0[j];
        to[k + 1] = p1[j];
        to[k + 2] = p2[j];
    }
}

// Strip i: (i, j) then (i + 1, j) for every row; a and b are points (i, 0) and (i + 1, 0).
[[gnu::always_inline]] inline void StripIndicesOf(const Job &job, size_t base, uint32_t a,
                                                  uint32_t b, int ysegs) {
    uint32_t *__restrict strip = job.Out.FaceIndices + base * 2;
    for (int j = 0; j <= ysegs; ++j) {
        const size_t k = size_t(j) * 2;
        strip[k] = a + uint32_t(j);
        strip[k + 1] = b + uint32_t(j);
    }
}

// The cells of column i, each split along its shorter diagonal and written as its strip's
// two triangles; a and b are points (i, 0) and (i + 1, 0). Cell (i, j) has corners A (i, j),
// B (i + 1, j), C (i + 1, j + 1), D (i, j + 1); the drawn heights of column i + 1 are
// recomputed here, as another thread may still be computing that column. SplitAC tells,
// cell by cell, which diagonal was taken.
[[gnu::always_inline]] inline void CellIndicesOf(const Job &job, ColumnTemp &t,
                                                 const DrawnHeight drawn, int i, uint32_t a,
                                                 uint32_t b, int ysegs) {
    const Coordinates &grid = *job.Grid;
    const float *__restrict z = t.Z;
    const float *__restrict y = grid.Y;
    const float *__restrict h1 = job.Plot->Heights[i + 1];
    const double x0 = grid.X[i], x1 = grid.X[i + 1];
    uint32_t *__restrict cell = job.Out.FaceIndices + static_cast<size_t>(i) * ysegs * CellIndices;
    uint8_t *__restrict split = t.SplitAC;
    for (int j = 0; j < ysegs; ++j) {
        const double za = z[j], zd = z[j + 1];
        const double zb = drawn(h1[j]), zc = drawn(h1[j + 1]);
        const uint32_t pa = a + uint32_t(j), pb = b + uint32_t(j);
        const uint32_t pc = pb + 1, pd = pa + 1;
        // B C A D (diagonal A-C), else C D B A.
        const bool ac = SplitAC(x0, x1, y[j], y[j + 1], za, zb, zc, zd);
        split[j] = ac;
        // The strip's two triangles: (v0, v1, v2) and (v2, v1, v3).
        const uint32_t v0 = ac ? pb : pc, v1 = ac ? pc : pd, v2 = ac ? pa : pb;
        const size_t k = size_t(j) * CellIndices;
        cell[k] = v0;
        cell[k + 1] = v1;
        cell[k + 2] = v2;
        cell[k + 3] = v2;
        cell[k + 4] = v1;
        cell[k + 5] = ac ? pd : pa;
    }
}

// The colour and normal of row j of the column as the frame's last vertex's, which
// OpenGL's current values end at when the frame is sent as single calls.
template <bool Colours, bool Normals>
[[gnu::always_inline]] inline void KeepCurrentAtEnd(const Job &job, const ColumnTemp &t, int j) {
    FrameArrays::Current &v = *job.CurrentAtEnd;
    if constexpr (Colours)
        v.Colour[0] = t.Red[j], v.Colour[1] = t.Green[j], v.Colour[2] = t.Blue[j];
    if constexpr (Normals)
        v.Normal[0] = t.NormalX[j], v.Normal[1] = t.NormalY[j], v.Normal[2] = t.NormalZ[j];
}

// The position, colour and normal of the points of column i, rows 0..ysegs, and the
// indices of the faces that start in it: the per-point rules step for step, each step
// over the whole column.
template <bool Colours, bool Normals>
[[gnu::always_inline]] inline void ColumnBody(const Job &job, ColumnTemp &t, int i) {
    const PlotState &plot = *job.Plot;
    const FrameMemory &out = job.Out;
    const int ysegs = plot.Ysegs;
    const size_t base = static_cast<size_t>(i) * static_cast<size_t>(ysegs + 1);
    const float *__restrict h = plot.Heights[i];
    const DrawnHeight drawn(plot);
    float *__restrict z = t.Z;
    for (int j = 0; j <= ysegs; ++j)
        z[j] = drawn(h[j]);
    if constexpr (Colours)
        ColumnColours(t, h, plot.Zscale, ysegs);
    if constexpr (Normals)
        ColumnNormals(job, t, h, i, ysegs);
    LayOutPositions(out.Positions, base, job.Grid->X[i], job.Grid->Y, t.Z, ysegs);
    if constexpr (Colours)
        LayOut(out.Colours, base, t.Red, t.Green, t.Blue, ysegs);
    if constexpr (Normals)
        LayOut(out.Normals, base, t.NormalX, t.NormalY, t.NormalZ, ysegs);
    if (i == job.LastColumn && job.LastRow >= 0)
        KeepCurrentAtEnd<Colours, Normals>(job, t, job.LastRow);
    if (!job.Faces || i >= plot.Xsegs)
        return;
    const auto a = static_cast<uint32_t>(base);             // point (i, 0)
    const auto b = static_cast<uint32_t>(base + ysegs + 1); // point (i + 1, 0)
    if (!job.Cells) {
        if (job.StripIndices)
            StripIndicesOf(job, base, a, b, ysegs);
        return;
    }
    CellIndicesOf(job, t, drawn, i, a, b, ysegs);
    // The last cell ends with D (i, ysegs) or A (i, ysegs - 1).
    if (i == job.LastColumn && job.LastRow < 0)
        KeepCurrentAtEnd<Colours, Normals>(job, t, t.SplitAC[ysegs - 1] ? ysegs : ysegs - 1);
}

// Columns first..last-1 with the flags' choices made once.
[[gnu::always_inline]] inline void ComputeColumnsBody(const Job &job, ColumnTemp &t, int first,
                                                      int last) {
    const PlotState &plot = *job.Plot;
    const int flags = (plot.ColourBands ? 1 : 0) | (plot.Lighting ? 2 : 0);
    for (int i = first; i < last; ++i) {
        switch (flags) {
        case 0:
            ColumnBody<false, false>(job, t, i);
            break;
        case 1:
            ColumnBody<true, false>(job, t, i);
            break;
        case 2:
            ColumnBody<false, true>(job, t, i);
            break;
        default:
            ColumnBody<true, true>(job, t, i);
        }
    }
}
MORLAINE_VECTOR_VERSIONS(ComputeColumns, ComputeColumnsBody)

// The lines of constant y for rows first..last-1: place i of line j is point (i, j). A line
// is written whole and in order; filled column by column instead, every point would store
// a whole line's length apart, and those stores fall into the same few cache sets.
[[gnu::always_inline]] inline void FillLinesBody(const Job &job, int first, int last) {
    const size_t length = static_cast<size_t>(job.Columns);
    const auto step = static_cast<uint32_t>(job.Plot->Ysegs + 1);
    for (int j = first; j < last; ++j) {
        uint32_t *__restrict line = job.Out.YLineIndices + static_cast<size_t>(j) * length;
        for (size_t i = 0; i < length; ++i)
            line[i] = static_cast<uint32_t>(i) * step + static_cast<uint32_t>(j);
    }
}
MORLAINE_VECTOR_VERSIONS(FillLines, FillLinesBody)

Coordinates &TheCoordinates() {
    static Coordinates grid;
    return grid;
}

uint64_t Fills = 0;

} // namespace

uint64_t FrameFills() {
    return Fills;
}

FrameArrays PlanFrameArrays(const PlotState &plot, bool cells) {
    FrameArrays f;
    if (!plot.ShowFaces && !plot.ShowWires)
        return f;
    const int32_t xsegs = plot.Xsegs, ysegs = plot.Ysegs;
    const int32_t columns = xsegs + 1, rows = ysegs + 1;
    if (plot.ShowFaces) {
        f.Faces = true;
        f.FaceMode = cells ? Primitive::TriangleStrip : Primitive::QuadStrip;
        f.FacePrimitives = cells ? xsegs * ysegs : xsegs;
        f.IndicesPerFace = cells ? CellIndices : 2 * rows;
    }
    if (plot.ShowWires) {
        f.Wires = true;
        f.XLines = columns, f.VerticesPerXLine = rows;
        f.YLines = rows, f.IndicesPerYLine = columns;
    }
    f.Vertices = columns * rows;
    f.HasColours = plot.ColourBands;
    f.HasNormals = plot.Lighting;
    return f;
}

bool FillFrameArrays(const PlotState &plot, FrameArrays &f, const FrameMemory &memory) {
    assert(GridInRange(plot));
    f.Positions = memory.Positions;
    f.ColourArray = f.HasColours ? memory.Colours : nullptr;
    f.NormalArray = f.HasNormals ? memory.Normals : nullptr;
    f.FaceIndices = memory.FaceIndices;
    f.YLineIndices = memory.YLineIndices;
    f.HasCurrentAtEnd = false;
    if (f.Vertices == 0)
        return true;
    ColumnTemp *temps = cpu::PerThread<ColumnTemp>();
    if (temps == nullptr)
        return false;
    ++Fills;
    const int32_t xsegs = plot.Xsegs, ysegs = plot.Ysegs;
    Coordinates &grid = TheCoordinates();
    for (int i = 0; i <= xsegs; ++i)
        grid.X[i] = static_cast<float>(GridCoordinate(plot.Xmin, plot.Xmax, i, xsegs));
    for (int j = 0; j <= ysegs; ++j)
        grid.Y[j] = static_cast<float>(GridCoordinate(plot.Ymin, plot.Ymax, j, ysegs));
    Job job;
    job.Plot = &plot;
    job.Out = memory;
    job.Grid = &grid;
    job.Factors = {static_cast<float>(plot.Zscale / ((plot.Xmax - plot.Xmin) / xsegs)),
                   static_cast<float>(plot.Zscale / ((plot.Ymax - plot.Ymin) / ysegs))};
    job.Faces = f.Faces;
    job.Cells = f.FaceMode == Primitive::TriangleStrip;
    job.LineIndices = f.Wires && !memory.KeepLineIndices;
    job.StripIndices = !memory.KeepStripIndices;
    job.Columns = xsegs + 1;
    // The last vertex sent: the grid's last point after the wires or the strips; after the
    // cells, a corner of the last cell.
    job.CurrentAtEnd = &f.CurrentAtEnd;
    if (f.Wires || (f.Faces && !job.Cells)) {
        job.LastColumn = xsegs, job.LastRow = ysegs;
        f.HasCurrentAtEnd = true;
    } else if (f.Faces) {
        job.LastColumn = xsegs - 1, job.LastRow = -1;
        f.HasCurrentAtEnd = true;
    }
    // Chunks of columns, then (with the wires) chunks of lines of constant y.
    const int32_t rows = ysegs + 1;
    const int32_t columnChunks = (job.Columns + ChunkColumns - 1) / ChunkColumns;
    const int32_t lineChunks = job.LineIndices ? (rows + ChunkLines - 1) / ChunkLines : 0;
    const int64_t points = int64_t(job.Columns) * rows;
    cpu::RunChunks(columnChunks + lineChunks, cpu::ThreadsFor(points, ParallelPoints),
                   [&job, temps, columnChunks, rows](int32_t c, int thread) {
                       if (c < columnChunks) {
                           const int first = c * ChunkColumns;
                           ComputeColumns(job, temps[thread], first,
                                          std::min(first + ChunkColumns, job.Columns));
                       } else {
                           const int first = (c - columnChunks) * ChunkLines;
                           FillLines(job, first, std::min(first + ChunkLines, rows));
                       }
                   });
    return true;
}

} // namespace morlaine
