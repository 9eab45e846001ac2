// The opening link tag that leads from a shown entry to its edit form.
#pragma once

#include <optional>
#include <string>

#include "orvo/store/EntryLists.h"

// What the links of a page's entries carry besides the entry: the program's address,
// who asks, and the view a saved entry returns to with its shown diaries.
struct EntryLinkFrame {
  std::string ScriptUrl;
  std::string UserIdText;
  std::string ViewOld;  // "Day" or "Week"; "" for a link without a view to return to
  std::string UserIdList;
  std::string GroupIdList;
  // The date the request named, when the page shows it: links to that date repeat its texts.
  std::optional<SentDate> Shown = std::nullopt;
};

std::string BuildEntryLink(const EntryLinkFrame& frame, const EntryRow& entry);
// The same appended to text.
void AppendEntryLink(std::string& text, const EntryLinkFrame& frame, const EntryRow& entry);
