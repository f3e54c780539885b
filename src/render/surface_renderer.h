// Surface renderer: one frame of the sampled grid, as faces (quad strips or two-triangle
// cells) and a wire overlay, with per-vertex height colour bands and normals.
//
// A frame comes in two steps. First the vertex arrays of the frame: the position of every
// grid point, its band colour (when ColourBands is on) and its normal (when Lighting is on),
// on all cores and in vector code, and the index lists of the primitives (faces, cells split
// along their shorter diagonal, lines of constant y), into memory made once. A point shared
// by several primitives is computed once per frame instead of once per use, and the arrays
// are kept while everything they are computed from stays (FrameKey), so that a frame that
// only the camera or the viewport changed computes nothing. Then the frame is handed
// to OpenGL as those arrays (render/array_path.h), or, for the tests, to a vertex sink as
// the call stream the arrays stand for: every primitive in order, every index expanded to
// its vertex with its colour and normal, exactly as if each vertex were computed as it is
// sent. A sink is a type with these members (all arguments single precision):
//   void Clear();                      // glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)
//   void ResetModelView();             // glMatrixMode(GL_MODELVIEW); glLoadIdentity()
//   void Color(float r, float g, float b);
//   void Normal(float x, float y, float z);
//   void Vertex(float x, float y, float z);
//   void Begin(Primitive p);
//   void End();
// GLSink (render/gl_sink.h) forwards each member to the matching immediate-mode call.
//
// The per-point rules (drawn height, slope factors, normal, grid position) are written out
// once, point by point, in the reference renderer of the tests, which the frame's call
// stream and its pixels are held to bit for bit; here they exist only in their column form.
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

// One frame as vertex arrays and index lists, computed afresh from the plot state. Vertex
// v = i * (Ysegs + 1) + j is grid point (i, j); its position is Positions[3v..3v+2], its
// colour ColourArray[3v..] (only when ColourBands is on, else null) and its normal
// NormalArray[3v..] (only when Lighting is on, else null).
// Indices of a cell in FrameArrays, and where its strip's four vertices are among them.
inline constexpr int32_t CellIndices = 6;
inline constexpr int32_t CellStrip[4] = {0, 1, 2, 5};

struct FrameArrays {
    int32_t Vertices = 0;
    bool HasColours = false, HasNormals = false;
    const float *Positions = nullptr;
    const float *ColourArray = nullptr;
    const float *NormalArray = nullptr;
    // Faces, when ShowFaces is on: FaceDraws primitives of FaceMode, FaceCount indices each;
    // primitive k is FaceIndices[k * FaceCount ..]. A cell (a triangle strip v0 v1 v2 v3)
    // is written as its two triangles, (v0, v1, v2) and (v2, v1, v3), the order in which a
    // strip is cut into triangles, so that all cells go to OpenGL as one list of triangles.
    bool Faces = false;
    Primitive FaceMode = Primitive::QuadStrip;
    int32_t FaceDraws = 0, FaceCount = 0;
    const uint32_t *FaceIndices = nullptr;
    // Wires, when ShowWires is on: XLines line strips of XLineCount vertices, line i being
    // vertices i * XLineCount .. (the lines of constant x), then YLines line strips of
    // YLineCount indices, line j being YLineIndices[j * YLineCount ..] (constant y).
    bool Wires = false;
    int32_t XLines = 0, XLineCount = 0;
    int32_t YLines = 0, YLineCount = 0;
    const uint32_t *YLineIndices = nullptr;
    // The colour and normal of the last vertex sent (when HasLast), the current values
    // OpenGL ends the frame with when its vertices are sent one by one.
    struct Vertex {
        float Colour[3] = {}, Normal[3] = {};
    };
    bool HasLast = false;
    Vertex Last;

    size_t VertexBytes() const { return size_t(Vertices) * 3 * sizeof(float); }
    size_t FaceBytes() const {
        return Faces ? size_t(FaceDraws) * size_t(FaceCount) * sizeof(uint32_t) : 0;
    }
    size_t LineBytes() const {
        return Wires ? size_t(YLines) * size_t(YLineCount) * sizeof(uint32_t) : 0;
    }
};

// Where a frame's arrays are written: VertexBytes() for each attribute the frame has,
// FaceBytes() and LineBytes() of indices. The index lists that depend only on the grid
// counts and the method (the strips' faces, the lines of constant y) may be left as they
// are when the memory holds them for the frame's counts already; the cells' faces follow
// the heights and are always written.
struct FrameMemory {
    float *Positions = nullptr, *Colours = nullptr, *Normals = nullptr;
    uint32_t *FaceIndices = nullptr, *YLineIndices = nullptr;
    bool KeepStripIndices = false, KeepLineIndices = false;
};

// The grid counts an index list was written for, when it depends on nothing else (the
// strips' faces, the lines of constant y).
struct IndexListCounts {
    bool Held = false;
    int32_t Xsegs = 0, Ysegs = 0;
    bool Holds(const PlotState &plot) const {
        return Held && Xsegs == plot.Xsegs && Ysegs == plot.Ysegs;
    }
};

// Everything a frame's arrays are computed from: the heights (by their generation), the
// ranges, the clamp and the scale, the counts, the faces' method and the flags that decide
// what is sent. Frames of the same key have the same arrays, bit for bit; a key whose
// heights generation is 0 (heights of unknown origin) is the same as no other.
struct FrameKey {
    uint64_t HeightsGeneration = 0;
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0, Zscale = 0;
    int32_t Xsegs = 0, Ysegs = 0;
    bool Cells = false, Faces = false, Wires = false, Colours = false, Normals = false;
};
FrameKey FrameKeyOf(const PlotState &plot, bool cells);
// The values compared by their bits: a NaN bound is the same as itself, -0 differs from 0.
bool SameFrame(const FrameKey &a, const FrameKey &b);

// The frame's primitives and sizes, without its values. cells picks the faces of
// DrawCells, else those of DrawStrips. Grids of more than MaxSegs segments a side have no
// primitives.
FrameArrays PlanFrameArrays(const PlotState &plot, bool cells);

// Computes a planned frame's arrays into the given memory on the worker threads
// (cpu/workers.h, the caller's thread included). One caller at a time (the user-interface
// thread); allocates nothing after its first call.
void FillFrameArrays(const PlotState &plot, FrameArrays &frame, const FrameMemory &memory);

// Plans and computes the frame into the renderer's scratch, made on first use (about 56 MiB
// for the largest grid, touched only as far as the frames reach); the arrays stay valid
// until the next call of this or KeptFrameArrays.
FrameArrays ComputeFrameArrays(const PlotState &plot, bool cells);

// The same, computed only when the scratch does not hold the frame of the same key
// already; the index lists that depend only on the counts and the method are kept across
// surfaces too.
FrameArrays KeptFrameArrays(const PlotState &plot, bool cells);

// How many frames' arrays have been computed (FillFrameArrays runs with a vertex), for
// tests and measurements.
uint64_t FrameFills();

namespace detail {

template <bool Colours, bool Normals, class Sink>
inline void EmitVertex(const FrameArrays &f, Sink &sink, uint32_t v) {
    const size_t k = size_t(v) * 3;
    if constexpr (Colours)
        sink.Color(f.ColourArray[k], f.ColourArray[k + 1], f.ColourArray[k + 2]);
    if constexpr (Normals)
        sink.Normal(f.NormalArray[k], f.NormalArray[k + 1], f.NormalArray[k + 2]);
    sink.Vertex(f.Positions[k], f.Positions[k + 1], f.Positions[k + 2]);
}

template <bool Colours, bool Normals, class Sink>
void SendPrimitives(const FrameArrays &f, Sink &sink) {
    if (f.Faces) {
        const uint32_t *index = f.FaceIndices;
        for (int32_t k = 0; k < f.FaceDraws; ++k, index += f.FaceCount) {
            sink.Begin(f.FaceMode);
            if (f.FaceMode == Primitive::TriangleStrip) {
                for (const int32_t n : CellStrip)
                    EmitVertex<Colours, Normals>(f, sink, index[n]);
            } else {
                for (int32_t n = 0; n < f.FaceCount; ++n)
                    EmitVertex<Colours, Normals>(f, sink, index[n]);
            }
            sink.End();
        }
    }
    if (f.Wires) {
        sink.Color(0.5f, 0.5f, 0.5f);
        for (int32_t i = 0; i < f.XLines; ++i) {
            sink.Begin(Primitive::LineStrip);
            for (int32_t n = 0; n < f.XLineCount; ++n)
                EmitVertex<Colours, Normals>(f, sink, uint32_t(i * f.XLineCount + n));
            sink.End();
        }
        const uint32_t *index = f.YLineIndices;
        for (int32_t j = 0; j < f.YLines; ++j) {
            sink.Begin(Primitive::LineStrip);
            for (int32_t n = 0; n < f.YLineCount; ++n)
                EmitVertex<Colours, Normals>(f, sink, *index++);
            sink.End();
        }
    }
}

} // namespace detail

// The call stream the frame's arrays stand for: the frame start (clear, model-view
// identity, white), the faces, then grey and the wires, every index expanded to its vertex.
template <class Sink> void SendAsCalls(const FrameArrays &f, Sink &sink) {
    sink.Clear();
    sink.ResetModelView();
    sink.Color(1, 1, 1);
    if (f.ColourArray != nullptr && f.NormalArray != nullptr)
        detail::SendPrimitives<true, true>(f, sink);
    else if (f.ColourArray != nullptr)
        detail::SendPrimitives<true, false>(f, sink);
    else if (f.NormalArray != nullptr)
        detail::SendPrimitives<false, true>(f, sink);
    else
        detail::SendPrimitives<false, false>(f, sink);
}

// Faces as one quad strip per pair of neighbouring columns (i, i + 1), then the wires.
template <class Sink> void DrawStrips(const PlotState &plot, Sink &sink) {
    SendAsCalls(ComputeFrameArrays(plot, false), sink);
}

// Faces as one two-triangle strip per cell, split along the shorter diagonal: with
// corners A (i, j), B (i+1, j), C (i+1, j+1), D (i, j+1), the order B C A D (diagonal
// A-C) when |AC|^2 < |BD|^2 or either is NaN, else C D B A (diagonal B-D, ties too).
// Then the wires.
template <class Sink> void DrawCells(const PlotState &plot, Sink &sink) {
    SendAsCalls(ComputeFrameArrays(plot, true), sink);
}

// The frame by DrawMethod: 0 strips, 1 cells, any other value nothing at all (no clear).
template <class Sink> void SetupGLDraw(const PlotState &plot, Sink &sink) {
    if (plot.DrawMethod == 0)
        DrawStrips(plot, sink);
    else if (plot.DrawMethod == 1)
        DrawCells(plot, sink);
}

// The same on the current OpenGL context, as vertex arrays (render/array_path.h).
void DrawStrips(const PlotState &plot);
void DrawCells(const PlotState &plot);

} // namespace morlaine
