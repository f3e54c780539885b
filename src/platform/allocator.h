// What the program asks of the C library's allocator.
#pragma once

namespace morlaine::platform {

// Tells the C library's allocator to keep the memory the program frees for its next use
// instead of handing it back to the system: blocks up to KeptBlockLimit come from the heap
// (not from a mapping of their own, which is unmapped on release), the heap grows by
// HeapGrowth at a time, and its free top is given back only beyond KeptFreeLimit.
//
// The reason is the OpenGL driver: on Mesa's software renderer a frame of a large grid is
// bound by the driver's front end on the program's own thread, which takes and frees
// blocks of tens of kilobytes again and again through a frame. With the C library's
// defaults the heap's free top goes back to the system whenever it passes the trim
// threshold (128 KiB at start, then twice the largest block the process has freed from a
// mapping of its own, so it depends on what the process did before), and the heap grown
// again comes back as new pages, each a page fault: some 50 000 (200 MB) for a turn of the
// view at 1023 x 1023, a good part of the turn spent in the kernel. Kept, the next frame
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
