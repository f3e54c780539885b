/*
 * Consults one process-wide refusal hook, then takes aligned blocks from the C heap.
 */
#include "cpu/memory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace morlaine::cpu {

namespace {

MemoryRefusal Refusal = nullptr;

} // namespace

void RefuseMemory(MemoryRefusal refusal) {
    Refusal = refusal;
}

bool MemoryRefused(MemoryUse use) {
    return Refusal != nullptr && Refusal(use);
}

void *AlignedOrNull(size_t bytes, size_t align, MemoryUse use) {
    if (MemoryRefused(use))
        return nullptr;
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 give 163 / 64 * 64 = 128.
    const size_t whole = (bytes + align - 1) / align * align;
    void *p = std::aligned_alloc(align, whole);
#ifdef MADV_HUGEPAGE
    // Only advice, so its result is ignored: the block works on ordinary pages too.
    if (p != nullptr && align == HugePage)
        madvise(p, whole, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeAligned(void *memory) {
    std::free(memory);
}

} // namespace morlaine::cpu
