// The opening link tag that leads from a shown entry to its edit form.
#pragma once

#include <string>

#include "orvo/store/EntryLists.h"

// scriptUrl: the program's address in pages.
std::string BuildEntryLink(const std::string& scriptUrl, const EntryRow& entry);
// The same appended to text.
void AppendEntryLink(std::string& text, const std::string& scriptUrl, const EntryRow& entry);
