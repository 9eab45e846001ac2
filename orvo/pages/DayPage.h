#pragma once

#include "orvo/store/SiteConfig.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orvo/pages/Template.h"
#include "orvo/views/EntryLists.h"

void RenderDayPage(const SiteConfig& site);
// The names of the shown users, then groups, joined by " / " (page text).
std::string BuildNames(const SiteConfig& site, const std::string& userIdList, const std::string& groupIdList);
// The distinct entries that begin in one quarter hour of a shown day, with their
// participants and texts, in the order of the time list.
EntryTable SlotEntries(const SiteConfig& site, const SlotList& list, const TextDate& shown, int32_t slot);
// The time list of one shown day from its slot lists (page text).
std::string BuildTimeList(const SiteConfig& site, const SlotLists& lists, const TextDate& shown);
// "#FF9898" when the date's texts are today's, else "#E7E7E7".
std::string DayColour(const TextDate& date);
// The automatic-reload META line that repeats query after refresh seconds; "" when
// refresh is 0 or less. query is an outside value (it is made page text here).
std::string ReloadLine(const SiteConfig& site, int32_t refresh, const std::string& query);
// The query that reloads a return view: day, month, year, view, user and the two lists.
std::string ReturnViewQuery(const TextDate& date, const std::string& view, const std::string& userIdList,
                            const std::string& groupIdList);

// Placeholders the day and week pages share, appended in the pages' priority order.
// "***<name>(DAY)***", "***<name>(MONTH)***", "***<name>(YEAR)***" of date.
void AddDatePartPlaceholders(std::vector<PlaceholderStep>& placeholders, const std::string& name, const TextDate& date);
// "***ORVO_PATH***", "***METHOD***" and "***ORVO_PATH_AND_DATA***" (the page's reload line).
void AddPathPlaceholders(const SiteConfig& site, std::vector<PlaceholderStep>& placeholders,
                         std::function<std::string()> reloadLine);
// "***DONE***" (one line saying what the action before the page did, or nothing),
// "***USER_NAME***" to "***GROUP_LIST***", then the shown lists as "***USER_ID_LIST***"
// and "***GROUP_ID_LIST***".
void AddViewerPlaceholders(const SiteConfig& site, std::vector<PlaceholderStep>& placeholders,
                           const std::string& userIdList, const std::string& groupIdList);
