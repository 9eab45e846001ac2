#pragma once

#include <string>

#include "orvo/views/EntryLists.h"

void RenderDayPage();
// The names of the shown users, then groups, joined by " / " (page text).
std::string BuildNames(const std::string& userIdList, const std::string& groupIdList);
// The time list of one shown day from its 96 slot lists (page text).
std::string BuildTimeList(const tSlotLists& lists, const tDate& shown);
// "#FF9898" when the date's texts are today's, else "#E7E7E7".
std::string DayColour(const tDate& date);
