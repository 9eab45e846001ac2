// Orders entries by their sort names; the order of equal keys is part of the behaviour.
#pragma once

#include <string>

#include "orvo/store/EntryLists.h"

bool KeyLess(const std::string& a, const std::string& b);
bool KeyGreater(const std::string& a, const std::string& b);
// The index of the first entry after first whose key differs from first's, when its key
// is greater; else first; -1 when every key counts as equal.
int FindPivot(const EntryTable& table, int first, int last);
int Partition(EntryTable& table, int l, int r, const std::string& pivot);
void SortEntries(EntryTable& table, int first, int last);
