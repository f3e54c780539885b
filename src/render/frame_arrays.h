// The frame's arrays: one frame of the sampled grid as vertex arrays and index lists, faces
// (quad strips or two-triangle cells) and a wire overlay, with per-vertex height colour
// bands and normals.
//
// The position of every grid point, its band colour (when ColourBands is on) and its normal
// (when Lighting is on) are computed on all cores and in vector code, with the index lists
// of the primitives (faces, cells split along their shorter diagonal, lines of constant y),
// into memory the caller gives. A point shared by several primitives is computed once per
// frame instead of once per use. Which frame a memory holds, and whether the next frame can
// draw it again, is the kept frame's (render/kept_frame.h); how the arrays reach OpenGL is
// the submission's (render/frame_submission.h). The tests expand the arrays into the call
// stream they stand for, every vertex with its colour and normal, and hold it to the
// immediate-mode calls of the per-point rules.
//
// The per-point rules (drawn height, slope factors, normal, grid position) are written out
// once, point by point, in the reference renderer of the tests, which the frame's call
// stream and its pixels are held to bit for bit; here they exist only in their column form.
#pragma once

#include "plot/drawn_surface.h"
#include "plot/plot_state.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace morlaine {

// The primitives, by their OpenGL values (render/frame_submission.cpp checks them).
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

// The bands' frequencies, red, green and blue: red repeats every 10 height units, green
// every 1 / 0.23 = 4.35 units, blue every 2.
inline constexpr double BandFrequency[3] = {0.1, 0.23, 0.5};

// The colour every frame starts with, which the faces show without ColourBands, and the one
// set before the wires, which they show without ColourBands.
inline constexpr float FrameWhite[3] = {1, 1, 1};
inline constexpr float WireGrey[3] = {0.5f, 0.5f, 0.5f};

// The frame DrawMethod asks for; every drawer of frames (the scene, the tests' reference
// renderer and call stream) chooses by this.
enum class FrameMethod { None, Strips, Cells };
inline FrameMethod FrameMethodOf(const PlotState &plot) {
    if (plot.DrawMethod == StripsMethod)
        return FrameMethod::Strips;
    if (plot.DrawMethod == CellsMethod)
        return FrameMethod::Cells;
    return FrameMethod::None;
}

// Indices of a cell in FrameArrays, and where its strip's four vertices are among them.
inline constexpr int32_t CellIndices = 6;
inline constexpr int32_t CellStrip[4] = {0, 1, 2, 5};

// One frame as vertex arrays and index lists, computed from the plot state. Vertex
// v = i * (Ysegs + 1) + j is grid point (i, j); its position is Positions[3v..3v+2], its
// colour ColourArray[3v..] (only when HasColours: ColourBands is on) and its normal
// NormalArray[3v..] (only when HasNormals: Lighting is on).
struct FrameArrays {
    int32_t Vertices = 0;
    bool HasColours = false, HasNormals = false;
    const float *Positions = nullptr;
    const float *ColourArray = nullptr;
    const float *NormalArray = nullptr;
    // Faces, when ShowFaces is on: FacePrimitives primitives of FaceMode, IndicesPerFace
    // indices each; primitive k is FaceIndices[k * IndicesPerFace ..]. A cell (a triangle
    // strip v0 v1 v2 v3) is written as its two triangles, (v0, v1, v2) and (v2, v1, v3), the
    // order in which a strip is cut into triangles, so that all cells go to OpenGL as one
    // list of triangles.
    bool Faces = false;
    Primitive FaceMode = Primitive::QuadStrip;
    int32_t FacePrimitives = 0, IndicesPerFace = 0;
    const uint32_t *FaceIndices = nullptr;
    // Wires, when ShowWires is on: XLines line strips of VerticesPerXLine vertices, line i
    // being vertices i * VerticesPerXLine .. (the lines of constant x), then YLines line
    // strips of IndicesPerYLine indices, line j being YLineIndices[j * IndicesPerYLine ..]
    // (constant y).
    bool Wires = false;
    int32_t XLines = 0, VerticesPerXLine = 0;
    int32_t YLines = 0, IndicesPerYLine = 0;
    const uint32_t *YLineIndices = nullptr;
    // The colour and normal current at the frame's end (when HasCurrentAtEnd): those of the
    // last vertex, as OpenGL leaves them when the vertices are sent one by one.
    struct Current {
        float Colour[3] = {}, Normal[3] = {};
    };
    bool HasCurrentAtEnd = false;
    Current CurrentAtEnd;

    size_t VertexBytes() const { return size_t(Vertices) * 3 * sizeof(float); }
    size_t FaceBytes() const {
        return Faces ? size_t(FacePrimitives) * size_t(IndicesPerFace) * sizeof(uint32_t) : 0;
    }
    size_t LineBytes() const {
        return Wires ? size_t(YLines) * size_t(IndicesPerYLine) * sizeof(uint32_t) : 0;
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

// The frame's primitives and sizes, without its values. cells picks split cells for the
// faces, else quad strips.
FrameArrays PlanFrameArrays(const PlotState &plot, bool cells);

// Computes a planned frame's arrays into the given memory on the worker threads
// (cpu/workers.h, the caller's thread included); requires GridInRange(plot). One caller at
// a time (the user-interface thread). Its only memory is the threads' scratch, taken by
// its first call that can have it: false, with nothing written, while it cannot be had.
[[nodiscard]] bool FillFrameArrays(const PlotState &plot, FrameArrays &frame,
                                   const FrameMemory &memory);

} // namespace morlaine
