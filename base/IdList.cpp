#include "base/IdList.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/Numbers.h"

namespace {

// The id an item names, if any.
std::optional<int32_t> NamedId(const std::string& item) {
  const auto id = TextToInteger(item);
  if (!id || *id == 0) return std::nullopt;
  return id;
}

// Calls visit(item, pastEmpty) for every item between commas, empty ones too ("" is one
// empty item); pastEmpty tells whether an empty item came before or is this one.
template <typename Visit>
void ForEachCommaItem(const std::string& list, Visit visit) {
  bool pastEmpty = false;
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, comma - start);
    pastEmpty = pastEmpty || item.empty();
    visit(std::move(item), pastEmpty);
    if (comma == list.size()) return;
    start = comma + 1;
  }
}

}  // namespace

std::optional<std::string> DistinctListItems(const std::string& list) {
  std::unordered_set<std::string_view> seen;
  std::string distinct;
  size_t start = 0;
  size_t items = 0;
  bool first = true;
  while (true) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view item(list.data() + start, comma - start);
    if (seen.insert(item).second) {
      if (!item.empty() && ++items > MaxListItems) return std::nullopt;
      if (!first) distinct += ',';
      distinct += item;
      first = false;
    }
    if (comma == list.size()) break;
    start = comma + 1;
  }
  return distinct;
}

std::vector<std::string> ListItems(const std::string& list) {
  std::vector<std::string> items;
  ForEachCommaItem(list, [&items](std::string item, bool pastEmpty) {
    if (!pastEmpty) items.push_back(std::move(item));
  });
  return items;
}

IdList::IdList(std::string text) : text_(std::move(text)) {
  ForEachCommaItem(text_, [this](std::string item, bool pastEmpty) {
    if (pastEmpty) return;
    if (const auto id = NamedId(item)) items_.push_back({std::move(item), *id});
  });
}

std::vector<int32_t> IdList::Ids() const {
  std::vector<int32_t> ids;
  ids.reserve(items_.size());
  for (const Item& item : items_) ids.push_back(item.Id);
  return ids;
}

bool IdList::Contains(int32_t id) const {
  return std::any_of(items_.begin(), items_.end(), [id](const Item& item) { return item.Id == id; });
}

std::string IdList::FirstItemText() const { return text_.substr(0, text_.find(',')); }

// The two queries below are rare (option lists, the note of who an edit took off): they
// walk the text again rather than make every list carry what only they need.
bool IdList::HoldsItemText(const std::string& text) const {
  bool holds = false;
  ForEachCommaItem(text_, [&](const std::string& item, bool pastEmpty) { holds = holds || (!pastEmpty && item == text); });
  return holds;
}

bool IdList::ContainsPastEmptyItems(int32_t id) const {
  bool contains = false;
  ForEachCommaItem(text_, [&](const std::string& item, bool) { contains = contains || NamedId(item) == id; });
  return contains;
}

std::vector<int32_t> DistinctIds(const IdList& users, const IdList& groups) {
  std::vector<int32_t> ids;
  for (const IdList* list : {&users, &groups})
    for (const IdList::Item& item : list->Items())
      if (std::find(ids.begin(), ids.end(), item.Id) == ids.end()) ids.push_back(item.Id);
  return ids;
}
