#pragma once

#include <string>

#include "orvo/entries/ConflictCheck.h"

void RenderConflictPage(const tCheckList& list);

// The clash items of the list: one "<LI>" item with a link to the diary's day per
// entry that is not free.
std::string ConflictItems(const tCheckList& list);
