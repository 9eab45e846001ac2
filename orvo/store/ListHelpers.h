// Entry id counter, whether a change keeps a participant, and small time and name helpers.
#pragma once

#include <cstdint>
#include <string>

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

// True when a change keeps the participant (not 0): a user on both user lists of the
// change, a group on both group lists. Change has UserIdList(Old) and GroupIdList(Old).
template <typename Change>
bool StillListed(const Change& change, int32_t participantId) {
  const auto onBoth = [participantId](const IdList& before, const IdList& after) {
    return before.Contains(participantId) && after.Contains(participantId);
  };
  return participantId > 0 ? onBoth(change.UserIdListOld, change.UserIdList)
                           : onBoth(change.GroupIdListOld, change.GroupIdList);
}
std::string SlotTimeText(int32_t daySlot);
// "Last, First" as "First Last"; a name without a comma stays as it is.
void SwapNameOrder(std::string& name);
