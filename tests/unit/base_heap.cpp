// The request process's heap placed for huge pages: allocations still behave, large
// blocks come from the heap, and the heap past the boundary is marked for huge pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/HeapPages.h"

namespace {

// The "VmFlags" line of the mapping of /proc/self/smaps that holds address (empty if none).
std::string VmFlagsAt(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t low = 0, high = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> low >> dash >> high && dash == '-' && line.find(':') > line.find(' ')) {
      inside = low <= address && address < high;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

bool HugePagesOffered() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(setting, text);
  return !text.empty() && text.find("[never]") == std::string::npos;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool OwnAllocator = true;  // the sanitizer's allocator leaves the heap alone
#else
constexpr bool OwnAllocator = false;
#endif

// Exits 0 when every check holds, else the number of the first that failed.
[[noreturn]] void PlaceAndCheck() {
  PlaceHeapInHugePages();
  std::vector<std::string> small;
  for (int i = 0; i < 2000; ++i) small.push_back(std::string(40 + i % 200, static_cast<char>('a' + i % 26)));
  const size_t largeSize = size_t{1} << 20;
  char* large = static_cast<char*>(std::malloc(largeSize));
  if (large == nullptr) std::_Exit(1);
  std::memset(large, 'x', largeSize);
  for (int i = 0; i < 2000; ++i)
    if (small[i] != std::string(40 + i % 200, static_cast<char>('a' + i % 26))) std::_Exit(2);
  if (large[0] != 'x' || large[largeSize - 1] != 'x') std::_Exit(3);
  if (!OwnAllocator) {
    // Not a mapping of its own: within the heap, below its end.
    if (reinterpret_cast<uintptr_t>(large) + largeSize > reinterpret_cast<uintptr_t>(sbrk(0))) std::_Exit(4);
    if (HugePagesOffered() && VmFlagsAt(reinterpret_cast<uintptr_t>(large) + largeSize / 2).find(" hg") ==
                                  std::string::npos)
      std::_Exit(5);
  }
  std::free(large);
  std::_Exit(0);
}

TEST(HeapPages, AllocationsWorkAndLargeBlocksLieInTheMarkedHeap) {
  EXPECT_EXIT(PlaceAndCheck(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
