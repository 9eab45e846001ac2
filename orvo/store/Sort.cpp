#include "orvo/store/Sort.h"

#include <utility>

namespace {

// The first differing byte, as unsigned values; 0 when none differs before the shorter key ends.
int CompareKeys(const std::string& a, const std::string& b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

const std::string& KeyAt(const EntryTable& table, int index) {
  return table[static_cast<size_t>(index)].SortNames;
}

}  // namespace

// A key that is a prefix of the other counts as equal: neither less nor greater.
bool KeyLess(const std::string& a, const std::string& b) { return CompareKeys(a, b) < 0; }

bool KeyGreater(const std::string& a, const std::string& b) { return CompareKeys(a, b) > 0; }

int FindPivot(const EntryTable& table, int first, int last) {
  const std::string& key = KeyAt(table, first);
  for (int i = first + 1; i <= last; ++i) {
    if (KeyGreater(KeyAt(table, i), key)) return i;
    if (KeyLess(KeyAt(table, i), key)) return first;
  }
  return -1;
}

// The pivot key is greater than some key of the range and equals another, so both
// scans stop inside the range.
int Partition(EntryTable& table, int l, int r, const std::string& pivot) {
  do {
    std::swap(table[static_cast<size_t>(l)], table[static_cast<size_t>(r)]);
    while (KeyLess(KeyAt(table, l), pivot)) ++l;
    while (!KeyLess(KeyAt(table, r), pivot)) --r;
  } while (r >= l);
  return l;
}

void SortEntries(EntryTable& table, int first, int last) {
  if (table.size() <= 1) return;
  if (first < 0 || last >= static_cast<int>(table.size()) || first >= last) return;
  const int p = FindPivot(table, first, last);
  if (p == -1) return;
  const std::string pivot = KeyAt(table, p);
  const int m = Partition(table, first, last, pivot);
  SortEntries(table, first, m - 1);
  SortEntries(table, m, last);
}
