// The opening link tag that leads from a shown entry to its edit form.
#pragma once

#include <string>

#include "orvo/views/EntryLists.h"

std::string BuildEntryLink(const tEntry& entry);
// The same appended to text.
void AppendEntryLink(std::string& text, const tEntry& entry);
