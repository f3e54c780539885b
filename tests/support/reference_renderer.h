// The reference renderer: the per-point rules of the frame written out once, point by point,
// with every vertex computed at the moment it is sent. The renderer's call stream must be
// this one bit for bit. The band colour is the renderer's own BandColour, which the frame's
// computation calls point by point.
#pragma once

#include "plot/plot_state.h"
#include "render/frame_arrays.h"

#include <cmath>
#include <cstdint>

namespace morlaine::reference {

// The height drawn at grid point (i, j): the unscaled height clamped to Zmin..Zmax (above
// Zmax becomes Zmax; then anything not at least Zmin, NaN included, becomes Zmin), then
// multiplied by Zscale. Zmin and Zmax are unscaled heights, as the camera centring and the
// z fit take them. The height is single precision throughout: a bound taken in its place
// is rounded to single first, and so is the product.
inline float ClampedHeight(const PlotState &plot, int i, int j) {
    float h = plot.Heights[i][j];
    if (h > plot.Zmax)
        h = static_cast<float>(plot.Zmax);
    if (!(h >= plot.Zmin))
        h = static_cast<float>(plot.Zmin);
    return static_cast<float>(static_cast<double>(h) * plot.Zscale);
}

// Z scale over the grid spacing along x (y), computed once per frame for the normals.
inline float SlopeFactorX(const PlotState &plot) {
    return static_cast<float>(plot.Zscale / ((plot.Xmax - plot.Xmin) / plot.Xsegs));
}
inline float SlopeFactorY(const PlotState &plot) {
    return static_cast<float>(plot.Zscale / ((plot.Ymax - plot.Ymin) / plot.Ysegs));
}

struct FrameFactors {
    float SlopeX = 0, SlopeY = 0;
};

inline FrameFactors ComputeFrameFactors(const PlotState &plot) {
    return {reference::SlopeFactorX(plot), reference::SlopeFactorY(plot)};
}

struct Vec3f {
    float x = 0, y = 0, z = 0;
};

// Unit normal at grid point (i, j) from the unscaled, unclamped heights: one-sided
// differences with the full slope factor at the borders, central differences with half
// of it inside. Points to the side of increasing z.
inline Vec3f VertexNormal(const PlotState &plot, const FrameFactors &f, int i, int j) {
    const auto &H = plot.Heights;
    const double sy = f.SlopeY, sx = f.SlopeX;
    float gy, gx;
    if (j == 0)
        gy = static_cast<float>((double(H[i][1]) - H[i][0]) * sy);
    else if (j == plot.Ysegs)
        gy = static_cast<float>((double(H[i][j]) - H[i][j - 1]) * sy);
    else
        gy = static_cast<float>((double(H[i][j + 1]) - H[i][j - 1]) * (sy * 0.5));
    if (i == 0)
        gx = static_cast<float>((double(H[1][j]) - H[0][j]) * sx);
    else if (i == plot.Xsegs)
        gx = static_cast<float>((double(H[i][j]) - H[i - 1][j]) * sx);
    else
        gx = static_cast<float>((double(H[i + 1][j]) - H[i - 1][j]) * (sx * 0.5));
    const float n = static_cast<float>(1.0 / std::sqrt(double(gx) * gx + double(gy) * gy + 1.0));
    return {-static_cast<float>(double(gx) * n), -static_cast<float>(double(gy) * n), n};
}

// Position and colour height of grid point (i, j), single precision. s is Zscale times
// the height, not clamped.
struct GridPoint {
    float x = 0, y = 0, z = 0, s = 0;
};

inline GridPoint GridPointAt(const PlotState &plot, int i, int j) {
    GridPoint p;
    p.x = static_cast<float>(GridCoordinate(plot.Xmin, plot.Xmax, i, plot.Xsegs));
    p.y = static_cast<float>(GridCoordinate(plot.Ymin, plot.Ymax, j, plot.Ysegs));
    p.z = reference::ClampedHeight(plot, i, j);
    p.s = static_cast<float>(plot.Zscale * plot.Heights[i][j]);
    return p;
}

namespace detail {

template <class Sink>
inline void EmitPoint(const PlotState &plot, const FrameFactors &f, Sink &sink, int i, int j,
                      const GridPoint &p) {
    if (plot.ColourBands)
        sink.Color(BandColour(BandFrequency[0], p.s), BandColour(BandFrequency[1], p.s),
                   BandColour(BandFrequency[2], p.s));
    if (plot.Lighting) {
        const Vec3f n = reference::VertexNormal(plot, f, i, j);
        sink.Normal(n.x, n.y, n.z);
    }
    sink.Vertex(p.x, p.y, p.z);
}

template <class Sink>
inline void EmitPoint(const PlotState &plot, const FrameFactors &f, Sink &sink, int i, int j) {
    reference::detail::EmitPoint(plot, f, sink, i, j, reference::GridPointAt(plot, i, j));
}

template <class Sink> inline FrameFactors StartFrame(const PlotState &plot, Sink &sink) {
    const FrameFactors f = reference::ComputeFrameFactors(plot);
    sink.Clear();
    sink.ResetModelView();
    sink.Color(FrameWhite[0], FrameWhite[1], FrameWhite[2]);
    return f;
}

// Lines of constant x, then lines of constant y, grey unless every vertex has a colour.
template <class Sink>
inline void DrawWires(const PlotState &plot, const FrameFactors &f, Sink &sink) {
    sink.Color(WireGrey[0], WireGrey[1], WireGrey[2]);
    for (int i = 0; i <= plot.Xsegs; ++i) {
        sink.Begin(Primitive::LineStrip);
        for (int j = 0; j <= plot.Ysegs; ++j)
            reference::detail::EmitPoint(plot, f, sink, i, j);
        sink.End();
    }
    for (int j = 0; j <= plot.Ysegs; ++j) {
        sink.Begin(Primitive::LineStrip);
        for (int i = 0; i <= plot.Xsegs; ++i)
            reference::detail::EmitPoint(plot, f, sink, i, j);
        sink.End();
    }
}

inline float SquaredDistance(const GridPoint &a, const GridPoint &b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return static_cast<float>(dx * dx + dy * dy + dz * dz);
}

} // namespace detail

// Faces as one quad strip per pair of neighbouring columns (i, i + 1), then the wires.
template <class Sink> void DrawStrips(const PlotState &plot, Sink &sink) {
    const FrameFactors f = detail::StartFrame(plot, sink);
    if (plot.ShowFaces) {
        for (int i = 0; i < plot.Xsegs; ++i) {
            sink.Begin(Primitive::QuadStrip);
            for (int j = 0; j <= plot.Ysegs; ++j) {
                detail::EmitPoint(plot, f, sink, i, j);
                detail::EmitPoint(plot, f, sink, i + 1, j);
            }
            sink.End();
        }
    }
    if (plot.ShowWires)
        detail::DrawWires(plot, f, sink);
}

// Faces as one two-triangle strip per cell, split along the shorter diagonal: with
// corners A (i, j), B (i+1, j), C (i+1, j+1), D (i, j+1), the order B C A D (diagonal
// A-C) when |AC|^2 < |BD|^2 or either is NaN, else C D B A (diagonal B-D, ties too).
// Then the wires.
template <class Sink> void DrawCells(const PlotState &plot, Sink &sink) {
    const FrameFactors f = detail::StartFrame(plot, sink);
    if (plot.ShowFaces) {
        for (int i = 0; i < plot.Xsegs; ++i) {
            for (int j = 0; j < plot.Ysegs; ++j) {
                const GridPoint a = reference::GridPointAt(plot, i, j);
                const GridPoint b = reference::GridPointAt(plot, i + 1, j);
                const GridPoint c = reference::GridPointAt(plot, i + 1, j + 1);
                const GridPoint d = reference::GridPointAt(plot, i, j + 1);
                const float d1 = detail::SquaredDistance(a, c);
                const float d2 = detail::SquaredDistance(b, d);
                sink.Begin(Primitive::TriangleStrip);
                if (!(d1 >= d2)) {
                    detail::EmitPoint(plot, f, sink, i + 1, j, b);
                    detail::EmitPoint(plot, f, sink, i + 1, j + 1, c);
                    detail::EmitPoint(plot, f, sink, i, j, a);
                    detail::EmitPoint(plot, f, sink, i, j + 1, d);
                } else {
                    detail::EmitPoint(plot, f, sink, i + 1, j + 1, c);
                    detail::EmitPoint(plot, f, sink, i, j + 1, d);
                    detail::EmitPoint(plot, f, sink, i + 1, j, b);
                    detail::EmitPoint(plot, f, sink, i, j, a);
                }
                sink.End();
            }
        }
    }
    if (plot.ShowWires)
        detail::DrawWires(plot, f, sink);
}

// The frame DrawMethod asks for (FrameMethodOf).
template <class Sink> void SetupGLDraw(const PlotState &plot, Sink &sink) {
    const FrameMethod method = FrameMethodOf(plot);
    if (method == FrameMethod::Strips)
        reference::DrawStrips(plot, sink);
    else if (method == FrameMethod::Cells)
        reference::DrawCells(plot, sink);
}

} // namespace morlaine::reference
