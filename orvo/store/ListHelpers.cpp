#include "orvo/store/ListHelpers.h"

#include <algorithm>

#include "orvo/calendar/TimeGrid.h"
#include "orvo/request/Context.h"
#include "base/IniFile.h"
#include "orvo/request/Params.h"
#include "orvo/calendar/Dates.h"

std::string ListCursor;

namespace {

// Walks list as NextListItem does (stopping at the first empty item); true when an item is number.
bool WalkFinds(const std::string& list, int32_t number) {
  bool found = false;
  WalkListItems(list, [&](const std::string& item) {
    found = found || TextToInteger(item) == number;
    return true;
  });
  return found;
}

struct ListPair {
  const std::string* Old = nullptr;
  const std::string* New = nullptr;
};

template <typename Record>
ListPair ListsOf(const Record* record, bool users) {
  if (record == nullptr) return {};
  if (users) return {&record->UserIdListOld, &record->UserIdList};
  return {&record->GroupIdListOld, &record->GroupIdList};
}

}  // namespace

int32_t ReadLastEntry(const std::string& iniPath) { return IniReadIntegerStrict(iniPath, "ids", "LastEntry", 0); }

void WriteLastEntry(const std::string& iniPath, int32_t value) {
  IniWriteString(iniPath, "ids", "LastEntry", NumberText(value));
}

std::string NextListItem() {
  const size_t comma = ListCursor.find(',');
  if (comma != std::string::npos) {
    std::string item = ListCursor.substr(0, comma);
    ListCursor.erase(0, comma + 1);
    return item;
  }
  std::string item;
  item.swap(ListCursor);
  return item;
}

void WalkListItems(const std::string& list, const std::function<bool(const std::string& item)>& visit) {
  size_t start = 0;
  while (start < list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    if (item.empty() || !visit(item)) return;
    start = comma + 1;
  }
}

void ForEachListId(const std::string& list, const std::function<void(const std::string& item, int32_t id)>& visit) {
  const std::string saved = ListCursor;
  WalkListItems(list, [&visit](const std::string& item) {
    const auto id = TextToInteger(item);
    if (id && *id != 0) visit(item, *id);
    return true;
  });
  ListCursor = saved;
}

bool ListContains(const std::string& list, int32_t number) {
  // Unlike the walkers, empty items do not end the search.
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (TextToInteger(item) == number) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

bool StillListed(int32_t participantId) {
  const bool users = participantId > 0;
  ListPair lists;
  switch (VavData.RequestKind) {
    case KindEditAppointment:
    case KindDeleteAppointment:
      lists = ListsOf(VavData.AppointmentActionData.get(), users);
      break;
    case KindEditGeneralNote:
    case KindDeleteGeneralNote:
      lists = ListsOf(VavData.GeneralNoteActionData.get(), users);
      break;
    case KindEditTimedNote:
    case KindDeleteTimedNote:
      lists = ListsOf(VavData.TimedNoteActionData.get(), users);
      break;
    default:
      return false;
  }
  if (lists.Old == nullptr) return false;
  const std::string saved = ListCursor;
  bool listed = WalkFinds(*lists.Old, participantId);
  if (listed) listed = WalkFinds(*lists.New, participantId);
  ListCursor = saved;
  return listed;
}

std::string SlotTimeText(int32_t daySlot) {
  const int32_t minutes = daySlot * MinutesPerSlot;
  auto twoDigits = [](int32_t value) {
    std::string text = value < 10 ? "0" : "";
    text += NumberText(value);
    return text;
  };
  return twoDigits(minutes / MinutesPerHour) + ":" + twoDigits(minutes % MinutesPerHour);
}

void SwapNameOrder(std::string& name) {
  const size_t comma = name.find(',');
  if (comma == std::string::npos) return;
  // Blanks after the comma are skipped, however many there are ("Berg,Anna" keeps its A).
  const size_t first = name.find_first_not_of(' ', comma + 1);
  const std::string last = name.substr(0, comma);
  name = first == std::string::npos ? last : name.substr(first) + " " + last;
}
