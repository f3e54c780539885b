// The C library's allocator as KeepFreedMemory sets it: a block up to the kept-block limit
// comes from the heap and stays there, free, when it is released; the heap grows by the
// set step. With the C library's defaults every block tried here would be a mapping of its
// own, given back on release.
#include "platform/allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace morlaine::platform {
namespace {

// Bytes the allocator holds in its main heap and in mappings of their own.
struct Held {
    std::size_t Heap, Mapped, FreeInHeap;
};

Held HeldNow() {
    const struct mallinfo2 m = mallinfo2();
    return {m.arena, m.hblkhd, m.fordblks};
}

// A sanitizer build's allocator takes the place of the C library's, which is then not
// asked for any block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool CLibraryAllocates = false;
#else
constexpr bool CLibraryAllocates = true;
#endif

TEST(Allocator, FreedBlocksStayForTheNextFrame) {
    if (!CLibraryAllocates) {
        GTEST_SKIP() << "the sanitizer's allocator serves this build";
    }
    ASSERT_TRUE(KeepFreedMemory());
    const std::size_t sizes[] = {
        std::size_t{1} << 20,
        std::size_t{16} << 20,
        static_cast<std::size_t>(KeptBlockLimit) - 4096,
    };
    for (const std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        const Held before = HeldNow();
        auto *block = static_cast<char *>(std::malloc(bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, bytes);
        const Held during = HeldNow();
        std::free(block);
        const Held after = HeldNow();
        EXPECT_EQ(during.Mapped, before.Mapped);
        // The heap keeps the block when it is freed: its size stays, now free.
        EXPECT_EQ(after.Heap, during.Heap);
        EXPECT_GE(after.FreeInHeap, bytes);
        // A heap that grew, grew by at least the set step beyond what it needed.
        if (during.Heap > before.Heap) {
            EXPECT_GE(during.Heap - before.Heap, static_cast<std::size_t>(HeapGrowth));
        }
    }
}

long MinorFaultsOfThisThread() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

// The driver's way through a frame: many blocks of tens of kilobytes taken, written and
// freed, 200 MB in all, frame after frame. Kept, a second frame takes the first one's
// pages again and faults none in.
TEST(Allocator, AFrameOfSmallBlocksReusesThePagesOfTheFrameBefore) {
    if (!CLibraryAllocates) {
        GTEST_SKIP() << "the sanitizer's allocator serves this build";
    }
    ASSERT_TRUE(KeepFreedMemory());
    constexpr std::size_t BlockBytes = 64 << 10, Blocks = 3200, Pages = BlockBytes * Blocks / 4096;
    std::vector<char *> blocks(Blocks);
    auto frame = [&] {
        for (char *&b : blocks) {
            b = static_cast<char *>(std::malloc(BlockBytes));
            ASSERT_NE(b, nullptr);
            std::memset(b, 1, BlockBytes);
        }
        for (char *b : blocks)
            std::free(b);
    };
    frame();
    const long before = MinorFaultsOfThisThread();
    frame();
    const long faults = MinorFaultsOfThisThread() - before;
    EXPECT_LT(faults, long(Pages / 100)) << "of " << Pages << " pages";
}

} // namespace
} // namespace morlaine::platform
