#include "platform/allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace morlaine::platform {

bool KeepFreedMemory() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
    // Each setting also turns off glibc's own adjustment of the thresholds, which would
    // otherwise follow the sizes of the blocks freed.
    bool accepted = mallopt(M_MMAP_THRESHOLD, static_cast<int>(KeptBlockLimit)) != 0;
    accepted = mallopt(M_TOP_PAD, static_cast<int>(HeapGrowth)) != 0 && accepted;
    accepted = mallopt(M_TRIM_THRESHOLD, static_cast<int>(KeptFreeLimit)) != 0 && accepted;
    return accepted;
#else
    return false;
#endif
}

} // namespace morlaine::platform
