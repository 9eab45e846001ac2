/*
 * Sorts a range of an entry table in place; SortNamesOf gives exchange_sort the same key for the
 * pivot, the partition and the whole sort.
 */
#include "orvo/store/Sort.h"

namespace {

const std::string& SortNamesOf(const EntryRow& entry) { return entry.SortNames; }

}  // namespace

int FindPivot(const EntryTable& table, int first, int last) {
  return exchange_sort::FindPivot(table, first, last, SortNamesOf);
}

int Partition(EntryTable& table, int l, int r, const std::string& pivot) {
  return exchange_sort::Partition(table, l, r, pivot, SortNamesOf);
}

void SortEntries(EntryTable& table, int first, int last) {
  if (table.size() <= 1) return;
  // last is inclusive: in a table of 5 entries it is at most 4.
  if (first < 0 || last >= static_cast<int>(table.size()) || first >= last) return;
  exchange_sort::Sort(table, first, last, SortNamesOf);
}
