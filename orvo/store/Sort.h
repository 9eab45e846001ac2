// Orders entries by their sort names with the exchange sort of base/Legacy.h: the order
// of equal keys is part of the behaviour.
#pragma once

#include <string>

#include "base/Legacy.h"
#include "orvo/store/EntryLists.h"

// The steps of the sort on an entry table (see exchange_sort in base/Legacy.h).
int FindPivot(const EntryTable& table, int first, int last);
int Partition(EntryTable& table, int l, int r, const std::string& pivot);
// Orders entries first to last; a table of one entry or a range out of it is left as it is.
void SortEntries(EntryTable& table, int first, int last);
