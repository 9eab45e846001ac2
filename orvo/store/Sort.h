// Orders entries by their sort names; the order of equal keys is part of the behaviour.
#pragma once

#include <string>

#include "orvo/views/EntryLists.h"

bool KeyLess(const std::string& a, const std::string& b);
bool KeyGreater(const std::string& a, const std::string& b);
void SortEntries(tEntryTable& table, int first, int last);
