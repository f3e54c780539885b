// Memory of the sampling and frame paths that grows with the grid, taken as a value: null
// when the system cannot give it, never an exception, so that a caller can leave its state
// as it was and say so. A test can refuse any of these takes (RefuseMemory); the program
// itself never sets a refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace morlaine::cpu {

// What a take is for, so that a test can refuse one use and not the others.
enum class MemoryUse : uint8_t {
    ThreadScratch, // the worker threads' own scratch (PerThread)
    SamplerJob,    // the sampler's plan and its contributions to the average
    SamplerPolar,  // the sampler's r and theta of every grid point
    ClientArrays,  // the frame's client arrays
};

// Decides, before the system is asked, whether a take for `use` is refused.
using MemoryRefusal = bool (*)(MemoryUse use);
// Until called again; null asks the system for every take.
void RefuseMemory(MemoryRefusal refusal);
// Whether the take for `use` is refused.
bool MemoryRefused(MemoryUse use);

// A value-initialised T made with new, or null.
template <class T> std::unique_ptr<T> MakeOrNull(MemoryUse use) {
    if (MemoryRefused(use))
        return nullptr;
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// count value-initialised Ts made with new[], or null.
template <class T> std::unique_ptr<T[]> MakeArrayOrNull(size_t count, MemoryUse use) {
    if (MemoryRefused(use))
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// bytes of memory aligned to `align` (a power of two), not initialised: its pages are
// touched only as far as its user reaches. With `align` HugePage the system is asked for
// huge pages. Null when it cannot be had. Given back by FreeAligned.
inline constexpr size_t HugePage = size_t(2) << 20;
void *AlignedOrNull(size_t bytes, size_t align, MemoryUse use);
void FreeAligned(void *memory);

struct FreeAlignedMemory {
    void operator()(void *memory) const { FreeAligned(memory); }
};
// count Ts of AlignedOrNull's memory (T trivial: not initialised), or null.
template <class T> using AlignedArray = std::unique_ptr<T[], FreeAlignedMemory>;
template <class T> AlignedArray<T> AlignedArrayOrNull(size_t count, size_t align, MemoryUse use) {
    return AlignedArray<T>(static_cast<T *>(AlignedOrNull(count * sizeof(T), align, use)));
}

} // namespace morlaine::cpu
