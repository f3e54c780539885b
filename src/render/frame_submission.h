// The frame's submission: how a frame's arrays reach OpenGL on the current context, and the
// context's buffer objects as a storage of the kept frame (render/kept_frame.h).
// Buffer objects, the frame computed straight into them, where the context has them (OpenGL
// 1.5 or GL_ARB_vertex_buffer_object); client-side vertex arrays in memory
// (OpenGL 1.1, render/kept_frame.h) otherwise; several primitives go in one call where the context
// has glMultiDrawElements (OpenGL 1.4 or GL_EXT_multi_draw_arrays). The choice is made once, when
// the context is made (ApplyFixedGLState calls ChooseArrayPath).
//
// A frame computed into the buffers goes into buffers given new storage first (the streaming
// idiom: glBufferData with no data, or a map that invalidates the buffer where the context
// has glMapBufferRange, OpenGL 3.0 or GL_ARB_map_buffer_range).
//
// A frame sends glClear, the model-view identity and the colours the rules set directly
// (white at the start, grey before the wires), then only array draws: the colour array is
// enabled only with ColourBands, the normal array only with Lighting. A buffer that cannot
// be had (GL_OUT_OF_MEMORY) sends that frame from client arrays instead, with the same
// picture. After a frame the arrays are disabled, no buffer is bound, and the current colour and
// normal are those the frame's last vertex left, as if it had been sent alone.
#pragma once

#include "render/kept_frame.h"

namespace morlaine {

// Decides the path for the current context, which must be fresh or previously chosen for;
// the buffers then hold no frame. What was chosen, and the hooks the tests steer it by:
// render/render_probes.h.
void ChooseArrayPath();

// The kept frame of the context's buffers, or null when frames go as client arrays.
KeptFrame *KeptBuffers();

// Sends the frame on the current context: its start, then its arrays.
void SubmitFrame(const FrameToSubmit &frame);

} // namespace morlaine
