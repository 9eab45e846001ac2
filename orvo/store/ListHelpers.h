// Entry id counter, id-list walking, and small time and name helpers.
#pragma once

#include <cstdint>
#include <string>

int32_t ReadLastEntry();
// Throws DiaryError when the counter cannot be written (a lost write would hand the
// same id out twice).
void WriteLastEntry(int32_t value);

// The one list text that walkers consume.
extern std::string ListCursor;
std::string NextListItem();
bool ListContains(const std::string& list, int32_t number);
bool StillListed(int32_t participantId);
std::string SlotTimeText(int32_t daySlot);
void SwapNameOrder(std::string& name);
