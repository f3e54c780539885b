// Surface renderer: one frame of the sampled grid, as faces (quad strips or two-triangle
// cells) and a wire overlay, with per-vertex height colour bands and normals.
//
// Geometry is kept apart from OpenGL: DrawStrips and DrawCells send their stream to a
// vertex sink, a type with these members (all arguments single precision):
//   void Clear();                      // glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)
//   void ResetModelView();             // glMatrixMode(GL_MODELVIEW); glLoadIdentity()
//   void Color(float r, float g, float b);
//   void Normal(float x, float y, float z);
//   void Vertex(float x, float y, float z);
//   void Begin(Primitive p);
//   void End();
// GLSink (render/gl_sink.h) forwards each member to the matching OpenGL call and inlines
// away; a test sink records them.
//
// Every frame is computed afresh in two steps: first the attributes of every grid point
// (drawn height, band colour, normal) and the split of every cell, on all cores and in
// vector code, into scratch memory made once and overwritten by each frame; then the calls,
// in the same order and with the same values as if each vertex were computed as it is sent.
// A point shared by several primitives is computed once per frame instead of once per use,
// so that sending the calls is all that is left of the frame's cost. The first frame makes
// the scratch (about 33 MiB for the largest grid); later frames allocate nothing.
//
// The per-point rules (drawn height, slope factors, normal, grid position) are written out
// once, point by point, in the reference renderer of the tests, which the frame's call
// stream is held to bit for bit; here they exist only in their column form.
#pragma once

#include "plot/plot_state.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace morlaine {

// The primitives, by their OpenGL values (render/gl_sink.h checks them).
enum class Primitive : uint32_t {
    LineStrip = 0x0003,
    TriangleStrip = 0x0005,
    QuadStrip = 0x0008,
};

// Band colour channel for height s and frequency k: 4 (frac(k s) - 0.5)^2 with
// frac(t) = t - floor(t), so the value lies in [0, 1] for every finite height, negative
// ones included: 1 where k s is whole, 0 halfway between. The frame's computation calls it
// for every point, in vector code.
inline float BandColour(double k, double s) {
    const double t = k * s;
    const double f = t - std::floor(t) - 0.5;
    return static_cast<float>(4.0 * f * f);
}

// The attributes of one grid point for one frame: its drawn height, its band colour (when
// ColourBands is on) and its normal (when Lighting is on). One record a point, so that a
// line across the columns reads one cache line a point.
struct PointRecord {
    float Z;
    float Red, Green, Blue;
    float NormalX, NormalY, NormalZ;
    float Unused;
};

// The attributes of every grid point for one frame, computed afresh at its start from the
// plot state into scratch memory made once and overwritten by every frame, and for DrawCells
// the split of every cell. Point (i, j) is record i * Stride + j; cell (i, j) is entry
// i * Ysegs + j of SplitAC.
struct FrameAttributes {
    int32_t Stride = 0;
    const float *X = nullptr; // x_i of column i
    const float *Y = nullptr; // y_j of row j
    const PointRecord *Points = nullptr;
    const uint8_t *SplitAC = nullptr; // 1: order B C A D (diagonal A-C), 0: C D B A
};

// Computes the frame's attributes on the worker threads (cpu/workers.h, the caller's
// thread included) and returns them; they stay valid until the next call. Cell splits only
// when cells is true. One caller at a time (the user-interface thread). Allocates nothing
// after its first call. Grids of more than MaxSegs segments a side, or of negative counts,
// have no points.
FrameAttributes ComputeFrameAttributes(const PlotState &plot, bool cells);

namespace detail {

template <bool Colours, bool Normals, class Sink>
inline void EmitPoint(const FrameAttributes &a, Sink &sink, int i, int j) {
    const PointRecord &p = a.Points[static_cast<size_t>(i) * static_cast<size_t>(a.Stride) + j];
    if constexpr (Colours)
        sink.Color(p.Red, p.Green, p.Blue);
    if constexpr (Normals)
        sink.Normal(p.NormalX, p.NormalY, p.NormalZ);
    sink.Vertex(a.X[i], a.Y[j], p.Z);
}

template <class Sink> inline void StartFrame(Sink &sink) {
    sink.Clear();
    sink.ResetModelView();
    sink.Color(1, 1, 1);
}

// Lines of constant x, then lines of constant y, grey unless every vertex has a colour.
template <bool Colours, bool Normals, class Sink>
inline void DrawWires(const PlotState &plot, const FrameAttributes &a, Sink &sink) {
    sink.Color(0.5f, 0.5f, 0.5f);
    for (int i = 0; i <= plot.Xsegs; ++i) {
        sink.Begin(Primitive::LineStrip);
        for (int j = 0; j <= plot.Ysegs; ++j)
            EmitPoint<Colours, Normals>(a, sink, i, j);
        sink.End();
    }
    for (int j = 0; j <= plot.Ysegs; ++j) {
        sink.Begin(Primitive::LineStrip);
        for (int i = 0; i <= plot.Xsegs; ++i)
            EmitPoint<Colours, Normals>(a, sink, i, j);
        sink.End();
    }
}

template <bool Colours, bool Normals, class Sink>
void EmitStrips(const PlotState &plot, const FrameAttributes &a, Sink &sink) {
    if (plot.ShowFaces) {
        for (int i = 0; i < plot.Xsegs; ++i) {
            sink.Begin(Primitive::QuadStrip);
            for (int j = 0; j <= plot.Ysegs; ++j) {
                EmitPoint<Colours, Normals>(a, sink, i, j);
                EmitPoint<Colours, Normals>(a, sink, i + 1, j);
            }
            sink.End();
        }
    }
    if (plot.ShowWires)
        DrawWires<Colours, Normals>(plot, a, sink);
}

template <bool Colours, bool Normals, class Sink>
void EmitCells(const PlotState &plot, const FrameAttributes &a, Sink &sink) {
    if (plot.ShowFaces) {
        const uint8_t *split = a.SplitAC;
        for (int i = 0; i < plot.Xsegs; ++i) {
            for (int j = 0; j < plot.Ysegs; ++j) {
                sink.Begin(Primitive::TriangleStrip);
                if (*split++) {
                    EmitPoint<Colours, Normals>(a, sink, i + 1, j);
                    EmitPoint<Colours, Normals>(a, sink, i + 1, j + 1);
                    EmitPoint<Colours, Normals>(a, sink, i, j);
                    EmitPoint<Colours, Normals>(a, sink, i, j + 1);
                } else {
                    EmitPoint<Colours, Normals>(a, sink, i + 1, j + 1);
                    EmitPoint<Colours, Normals>(a, sink, i, j + 1);
                    EmitPoint<Colours, Normals>(a, sink, i + 1, j);
                    EmitPoint<Colours, Normals>(a, sink, i, j);
                }
                sink.End();
            }
        }
    }
    if (plot.ShowWires)
        DrawWires<Colours, Normals>(plot, a, sink);
}

// The frame's calls from its computed attributes, with the flags' choices made once.
template <class Sink> void Emit(const PlotState &plot, bool cells, Sink &sink) {
    if (!plot.ShowFaces && !plot.ShowWires) {
        StartFrame(sink);
        return;
    }
    const FrameAttributes a = ComputeFrameAttributes(plot, cells && plot.ShowFaces);
    StartFrame(sink);
    const int flags = (plot.ColourBands ? 1 : 0) | (plot.Lighting ? 2 : 0);
    switch (flags) {
    case 0:
        return cells ? EmitCells<false, false>(plot, a, sink)
                     : EmitStrips<false, false>(plot, a, sink);
    case 1:
        return cells ? EmitCells<true, false>(plot, a, sink)
                     : EmitStrips<true, false>(plot, a, sink);
    case 2:
        return cells ? EmitCells<false, true>(plot, a, sink)
                     : EmitStrips<false, true>(plot, a, sink);
    default:
        return cells ? EmitCells<true, true>(plot, a, sink) : EmitStrips<true, true>(plot, a, sink);
    }
}

} // namespace detail

// Every frame first computes all its vertex attributes afresh (ComputeFrameAttributes),
// then sends the calls.

// Faces as one quad strip per pair of neighbouring columns (i, i + 1), then the wires.
template <class Sink> void DrawStrips(const PlotState &plot, Sink &sink) {
    detail::Emit(plot, false, sink);
}

// Faces as one two-triangle strip per cell, split along the shorter diagonal: with
// corners A (i, j), B (i+1, j), C (i+1, j+1), D (i, j+1), the order B C A D (diagonal
// A-C) when |AC|^2 < |BD|^2 or either is NaN, else C D B A (diagonal B-D, ties too).
// Then the wires.
template <class Sink> void DrawCells(const PlotState &plot, Sink &sink) {
    detail::Emit(plot, true, sink);
}

// The frame by DrawMethod: 0 strips, 1 cells, any other value nothing at all (no clear).
template <class Sink> void SetupGLDraw(const PlotState &plot, Sink &sink) {
    if (plot.DrawMethod == 0)
        DrawStrips(plot, sink);
    else if (plot.DrawMethod == 1)
        DrawCells(plot, sink);
}

// The same on the current OpenGL context.
void DrawStrips(const PlotState &plot);
void DrawCells(const PlotState &plot);

} // namespace morlaine
