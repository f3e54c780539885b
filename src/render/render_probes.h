// What the renderer chose and did, and how the tests and the benchmark steer it. The
// program itself calls none of this.
#pragma once

#include <cstdint>

namespace morlaine {

// The path ChooseArrayPath (render/frame_submission.h) took for the current context.
enum class ArrayPath { ClientArrays, BufferObjects };
ArrayPath CurrentArrayPath();
// True when several primitives go in one call.
bool MultiDrawAvailable();

// Until called again: whether frames may use the buffers, the multi-draw calls and the
// invalidating map the context offers (without, client arrays, one call per primitive, and
// new storage by glBufferData before every map).
void LimitArrayPath(bool buffers, bool multiDraw, bool mapRange = true);
// After `skip` more buffer uploads succeed, the next one fails as with GL_OUT_OF_MEMORY
// (once); -1 cancels.
void FailBufferUpload(int skip);

// How many frames' arrays have been computed (FillFrameArrays runs with a vertex).
uint64_t FrameFills();

} // namespace morlaine
