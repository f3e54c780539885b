// The call stream a frame's arrays stand for, for the tests and the benchmark: every
// primitive in order, every index expanded to its vertex with its colour and normal, read
// from the arrays as they were computed. It implements no rule of the frame: the arrays are
// the renderer's (render/frame_arrays.h), the rules the reference renderer's
// (reference_renderer.h), which the tests hold this stream to. A sink is a type with these
// members (all arguments single precision):
//   void Clear();                      // glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)
//   void ResetModelView();             // glMatrixMode(GL_MODELVIEW); glLoadIdentity()
//   void Color(float r, float g, float b);
//   void Normal(float x, float y, float z);
//   void Vertex(float x, float y, float z);
//   void Begin(Primitive p);
//   void End();
// GLSink (gl_sink.h, beside this) forwards each member to the matching immediate-mode call.
#pragma once

#include "plot/plot_state.h"
#include "render/frame_arrays.h"
#include "render/kept_frame.h"

#include <cstddef>
#include <cstdint>

namespace morlaine {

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
        for (int32_t k = 0; k < f.FacePrimitives; ++k, index += f.IndicesPerFace) {
            sink.Begin(f.FaceMode);
            if (f.FaceMode == Primitive::TriangleStrip) {
                for (const int32_t n : CellStrip)
                    EmitVertex<Colours, Normals>(f, sink, index[n]);
            } else {
                for (int32_t n = 0; n < f.IndicesPerFace; ++n)
                    EmitVertex<Colours, Normals>(f, sink, index[n]);
            }
            sink.End();
        }
    }
    if (f.Wires) {
        sink.Color(WireGrey[0], WireGrey[1], WireGrey[2]);
        for (int32_t i = 0; i < f.XLines; ++i) {
            sink.Begin(Primitive::LineStrip);
            for (int32_t n = 0; n < f.VerticesPerXLine; ++n)
                EmitVertex<Colours, Normals>(f, sink, uint32_t(i * f.VerticesPerXLine + n));
            sink.End();
        }
        const uint32_t *index = f.YLineIndices;
        for (int32_t j = 0; j < f.YLines; ++j) {
            sink.Begin(Primitive::LineStrip);
            for (int32_t n = 0; n < f.IndicesPerYLine; ++n)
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
    sink.Color(FrameWhite[0], FrameWhite[1], FrameWhite[2]);
    if (f.HasColours && f.HasNormals)
        detail::SendPrimitives<true, true>(f, sink);
    else if (f.HasColours)
        detail::SendPrimitives<true, false>(f, sink);
    else if (f.HasNormals)
        detail::SendPrimitives<false, true>(f, sink);
    else
        detail::SendPrimitives<false, false>(f, sink);
}

// The call stream of the program's frame with quad strips for faces (DrawStrips) or split
// cells (DrawCells), computed into the client arrays' memory.
template <class Sink> void DrawStrips(const PlotState &plot, Sink &sink) {
    SendAsCalls(ComputeFrameArrays(plot, false), sink);
}
template <class Sink> void DrawCells(const PlotState &plot, Sink &sink) {
    SendAsCalls(ComputeFrameArrays(plot, true), sink);
}

// The call stream of the frame DrawMethod asks for (FrameMethodOf).
template <class Sink> void SetupGLDraw(const PlotState &plot, Sink &sink) {
    const FrameMethod method = FrameMethodOf(plot);
    if (method != FrameMethod::None)
        SendAsCalls(ComputeFrameArrays(plot, method == FrameMethod::Cells), sink);
}

} // namespace morlaine
