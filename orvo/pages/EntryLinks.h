// The opening link tag that leads from a shown entry to its edit form.
#pragma once

#include <optional>
#include <string>

#include "orvo/store/EntryLists.h"
#include "orvo/store/Series.h"
#include "orvo/store/SiteConfig.h"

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
  // Which entries belong to a series: those show the repeat mark inside their link.
  std::optional<SeriesIndex> Series = std::nullopt;
};

// The mark of an occurrence of a series: a symbol with its text for those who do not see it.
inline constexpr const char* RepeatMark =
    "<span class=\"repeat-mark\" role=\"img\" aria-label=\"Repeats\" title=\"Repeats\">&#x21bb;</span> ";

std::string BuildEntryLink(const EntryLinkFrame& frame, const EntryRow& entry);
// The same appended to text.
void AppendEntryLink(std::string& text, const EntryLinkFrame& frame, const EntryRow& entry);
