#include "base/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr uintptr_t HugePage = uintptr_t{2} << 20;
// What the heap grows by past the first huge page boundary: two huge pages, more than
// any request's heap has needed.
constexpr uintptr_t Reach = 2 * HugePage;

uintptr_t RoundUp(uintptr_t value, uintptr_t step) { return (value + step - 1) & ~(step - 1); }

}  // namespace

void PlaceHeapInHugePages() {
  // Large blocks (a page's text) from the heap too, and the heap never given back
  // while the process runs, so that everything lands in the huge pages.
  if (mallopt(M_MMAP_THRESHOLD, 64 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 256 << 20) == 0) return;
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  const size_t freeTop = mallinfo2().keepcost;
  if (end == static_cast<uintptr_t>(-1) || freeTop == 0 || freeTop > end) return;
  const uintptr_t top = end - freeTop;
  // The boundary lies past the heap's end, so that the filler always grows the heap
  // (and with it the reach): had the free top already crossed a boundary, the filler
  // would fit in it and the heap would not grow.
  const uintptr_t boundary = RoundUp(end + 4096, HugePage);
  // The heap below the boundary is taken by a block that is never touched nor freed,
  // so the allocations that follow begin at the boundary.
  if (mallopt(M_TOP_PAD, static_cast<int>(Reach)) == 0) return;
  void* filler = std::malloc(boundary - top - 2 * sizeof(size_t) - 32);
  mallopt(M_TOP_PAD, 128 << 10);
  const uintptr_t placed = reinterpret_cast<uintptr_t>(filler);
  if (filler == nullptr || placed < top || placed >= boundary) return;
  if (reinterpret_cast<uintptr_t>(sbrk(0)) < boundary + Reach) return;
  madvise(reinterpret_cast<void*>(boundary), Reach, MADV_HUGEPAGE);
}
