// How a frame's arrays reach OpenGL (DrawStrips and DrawCells on the current context).
// Buffer objects, the frame computed straight into them, where the context has them (OpenGL
// 1.5 or GL_ARB_vertex_buffer_object); client-side vertex arrays in the renderer's scratch
// (OpenGL 1.1) otherwise; several primitives go in one call where the context has
// glMultiDrawElements (OpenGL 1.4 or GL_EXT_multi_draw_arrays). The choice is made once,
// when the context is made (ApplyFixedGLState calls ChooseArrayPath).
//
// The arrays are kept: a frame whose key (FrameKey: heights generation, ranges, clamp, scale,
// counts, method, flags) is that of the arrays held draws them again, computing nothing, so
// that a turn of the view costs the draw calls alone. Any other frame computes its arrays
// afresh, into buffers given new storage first (the streaming idiom: glBufferData with no
// data, or a map that invalidates the buffer where the context has glMapBufferRange, OpenGL
// 3.0 or GL_ARB_map_buffer_range); the index lists of the
// strips' faces and of the lines depend only on the counts and stay across surfaces.
//
// A frame sends glClear, the model-view identity and the colours the rules set directly
// (white at the start, grey before the wires), then only array draws: the colour array is
// enabled only with ColourBands, the normal array only with Lighting. A buffer that cannot
// be had (GL_OUT_OF_MEMORY) sends that frame from client arrays instead, with the same
// picture. After a frame the arrays are disabled, no buffer is bound, and the current colour and
// normal are those the frame's last vertex left, as if it had been sent alone.
#pragma once

#include "render/surface_renderer.h"

namespace morlaine {

// The frame on the current context, faces as strips or as split cells
// (render/surface_renderer.h).
void DrawStrips(const PlotState &plot);
void DrawCells(const PlotState &plot);

// Decides the path for the current context, which must be fresh or previously chosen for.
// What was chosen, and the hooks the tests steer it by: render/render_probes.h.
void ChooseArrayPath();

} // namespace morlaine
