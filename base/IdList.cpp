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

// Every item between commas, empty ones too: "" is one empty item.
std::vector<std::string> CommaSeparated(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(list.find(',', start), list.size());
    items.push_back(list.substr(start, comma - start));
    if (comma == list.size()) return items;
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
  std::vector<std::string> items = CommaSeparated(list);
  items.erase(std::find(items.begin(), items.end(), std::string()), items.end());
  return items;
}

IdList::IdList(std::string text) : text_(std::move(text)) {
  bool pastEmpty = false;
  for (std::string& item : CommaSeparated(text_)) {
    pastEmpty = pastEmpty || item.empty();
    const auto id = NamedId(item);
    if (!id) {
      if (!pastEmpty) textsNamingNobody_.push_back(std::move(item));
      continue;
    }
    if (pastEmpty)
      idsPastEmpty_.push_back(*id);
    else
      items_.push_back({std::move(item), *id});
  }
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

bool IdList::HoldsItemText(const std::string& text) const {
  return std::any_of(items_.begin(), items_.end(), [&text](const Item& item) { return item.Text == text; }) ||
         std::find(textsNamingNobody_.begin(), textsNamingNobody_.end(), text) != textsNamingNobody_.end();
}

bool IdList::ContainsPastEmptyItems(int32_t id) const {
  return Contains(id) || std::find(idsPastEmpty_.begin(), idsPastEmpty_.end(), id) != idsPastEmpty_.end();
}

std::vector<int32_t> DistinctIds(const IdList& users, const IdList& groups) {
  std::vector<int32_t> ids;
  for (const IdList* list : {&users, &groups})
    for (const IdList::Item& item : list->Items())
      if (std::find(ids.begin(), ids.end(), item.Id) == ids.end()) ids.push_back(item.Id);
  return ids;
}
