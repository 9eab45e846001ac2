// Entry id counter, id-list walking, and small time and name helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "base/IniFile.h"

// The entry counter in the site's orvo.ini (iniPath).
int32_t ReadLastEntry(const std::string& iniPath);

class FileCache;

// The entry counter as a writer reads it under the write lock: orvo.ini is read once (or
// taken as the request staged it), and each Write replaces it through the request's files
// from the lines read then (no other writer can change it meanwhile), every other line kept.
class EntryCounter {
 public:
  // Throws DiaryError when orvo.ini exists and cannot be read.
  EntryCounter(FileCache& files, const std::string& iniPath);
  int32_t Last() const { return last_; }
  // The id after the last. Throws DiaryError when taking count more ids would go past the
  // largest id: the counter never wraps to negative ids.
  int32_t NextId(int64_t count = 1) const;
  // Throws DiaryError when the counter cannot be written (a lost write would hand the
  // same id out twice).
  void Write(int32_t value);

 private:
  FileCache& files_;
  std::string iniPath_;
  IniFile file_;
  int32_t last_;
};

// The text of a comma-separated list before its first comma (all of it without one).
std::string FirstListItem(const std::string& list);
// Visits the items of list in order, stopping at the first empty item, until visit
// answers false.
void WalkListItems(const std::string& list, const std::function<bool(const std::string& item)>& visit);
// Visits every item of list that is a non-zero integer, walked as WalkListItems walks.
void ForEachListId(const std::string& list, const std::function<void(const std::string& item, int32_t id)>& visit);
// An item of an id list that names somebody: its text as sent and its number.
struct ListedId {
  std::string Text;
  int32_t Id = 0;
};
// The items ForEachListId visits, parsed once.
std::vector<ListedId> ListedIds(const std::string& list);
bool ListContains(const std::string& list, int32_t number);
// True when a change keeps the participant (not 0): a user on both user lists of the
// change, a group on both group lists. Change has UserIdList(Old) and GroupIdList(Old).
template <typename Change>
bool StillListed(const Change& change, int32_t participantId) {
  return participantId > 0 ? change.UserIdListOld.Contains(participantId) && change.UserIdList.Contains(participantId)
                           : change.GroupIdListOld.Contains(participantId) && change.GroupIdList.Contains(participantId);
}
std::string SlotTimeText(int32_t daySlot);
// "Last, First" as "First Last"; a name without a comma stays as it is.
void SwapNameOrder(std::string& name);
