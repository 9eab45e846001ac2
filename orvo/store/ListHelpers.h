// Entry id counter, id-list walking, and small time and name helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The entry counter in the site's orvo.ini (iniPath).
int32_t ReadLastEntry(const std::string& iniPath);
// Throws DiaryError when the counter cannot be written (a lost write would hand the
// same id out twice).
void WriteLastEntry(const std::string& iniPath, int32_t value);

// The one list text that walkers consume.
extern std::string ListCursor;
std::string NextListItem();
// Visits the items of list as NextListItem walks them (stopping at the first empty
// item) in one pass over the text, until visit answers false; ListCursor is not used.
void WalkListItems(const std::string& list, const std::function<bool(const std::string& item)>& visit);
// Visits every item of list that is a non-zero integer, walked as NextListItem walks
// (stopping at the first empty item); the caller's ListCursor is kept.
void ForEachListId(const std::string& list, const std::function<void(const std::string& item, int32_t id)>& visit);
bool ListContains(const std::string& list, int32_t number);
bool StillListed(int32_t participantId);
std::string SlotTimeText(int32_t daySlot);
// "Last, First" as "First Last"; a name without a comma stays as it is.
void SwapNameOrder(std::string& name);
