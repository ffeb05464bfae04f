#include "base/ProcessMemory.h"

#include <cstdint>
#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define SKYLEDGER_GLIBC_HEAP 1
#endif

namespace skyledger {

namespace {

#if defined(SKYLEDGER_GLIBC_HEAP)

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
bool heapPrepared = false;

// Makes the heap grow by the padding now, in one step, and asks for large pages on that stretch.
void growHeapWithLargePages() {
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // A block bigger than what is left at the top makes the heap grow by the block and the padding;
    // volatile, or the compiler drops the pair.
    void* volatile probe = std::malloc(std::size_t(1) << 20);
    std::free(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = end & ~(kLargePage - 1);
    // Refused where the kernel has no large pages: the heap works as before.
    if (end > start && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

#endif

} // namespace

void prepareHeapForBigFiles(std::size_t room) {
#if defined(SKYLEDGER_GLIBC_HEAP)
    if (heapPrepared) return;
    // Blocks up to the C library's largest threshold come from the heap, and the heap keeps `room`
    // beyond what is in use when it grows or shrinks.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0 || mallopt(M_TOP_PAD, int(room)) == 0) return;
    heapPrepared = true;
    growHeapWithLargePages();
#else
    (void)room;
#endif
}

void returnFreedMemory() {
#if defined(SKYLEDGER_GLIBC_HEAP)
    malloc_trim(0);
    // The trim took the room at the top too: the pages in use keep their size, new ones get it again.
    if (heapPrepared) growHeapWithLargePages();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace skyledger
