// What the program asks of the C library's allocator.
#pragma once

namespace morlaine::platform {

// Tells the C library's allocator to keep the memory the program frees for its next use
// instead of handing it back to the system: blocks up to KeptBlockLimit come from the heap
// (not from a mapping of their own, which is unmapped on release), the heap grows by
// HeapGrowth at a time, and its free top is given back only beyond KeptFreeLimit.
//
// The reason is the OpenGL driver: on Mesa's software renderer a frame of a large grid is
// bound by the driver's front end on the program's own thread, which takes fresh memory
// of tens of megabytes for each frame and frees it at the end. With the C library's
// defaults that memory goes back to the system every frame and comes back as new pages,
// each a page fault, so a good part of a frame is spent in the kernel; kept, the next frame
// reuses the same pages. The peak memory stays that of one frame.
//
// Call it once, first thing in main, before any thread starts. Returns false when the C
// library refused a setting (or has none of them), which leaves its defaults in force for
// that setting; the program runs either way.
bool KeepFreedMemory();

inline constexpr long KeptBlockLimit = 32L << 20; // the largest threshold glibc accepts
inline constexpr long HeapGrowth = 64L << 20;
inline constexpr long KeptFreeLimit = 512L << 20;

} // namespace morlaine::platform
