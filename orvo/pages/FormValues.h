// Values and placeholders the three entry forms share. Each form keeps its own
// priority order; these give runs of it.
#pragma once

#include "orvo/views/Directory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "base/Errors.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// Form texts of a start slot and a duration in slots.
std::string StartHoursText(int32_t slot);        // "00" when slot <= 0, else two or more digits
std::string StartMinutesText(int32_t slot);      // "00", "15", "30" or "45"
std::string DurationDaysText(int32_t slots);     // "0" when slots <= 0
std::string DurationHoursText(int32_t slots);    // "0" when slots <= 0
std::string DurationMinutesText(int32_t slots);  // "0", "15", "30" or "45"

// "***TIME_HOURS***", "***TIME_MINUTES***" of a start slot, and "***TIME_MINUTES_OPTIONS***":
// the quarter hours "00" to "45", each once and in order, the start's selected.
void AddStartPlaceholders(std::vector<PlaceholderStep>& placeholders, const int32_t& slot);

// "<option>" elements of values in order, the one equal to selected marked.
std::string OptionElements(const std::vector<std::string>& values, const std::string& selected);

// The appointment form's length lists ("***DURATION_HOURS_OPTIONS***": 0 to 23,
// "***DURATION_MINUTES_OPTIONS***": 0 to 45) and its end ("***END_DATE***" as
// YYYY-MM-DD, "***END_HOURS***", "***END_MINUTES_OPTIONS***"): start plus length,
// an end at midnight on the next day's 00:00.
void AddLengthAndEndPlaceholders(std::vector<PlaceholderStep>& placeholders, const Date& date, const int32_t& slot,
                                 const int32_t& duration);

// What a form's user and group lists select. An edit form, or a new one proposed with
// its participants, marks the form's own lists; any other new form marks the viewer
// and no group. The form's lists decide the None element.
struct FormSelections {
  ListSelection Users;
  ListSelection Groups;
};
FormSelections FormListSelections(const Viewer& viewer, bool marksOwnLists, const IdList& userIdList,
                                  const IdList& groupIdList);

// "***YEAR***" to "***GROUP_CHECKBOXES***" and "***OLD_USER_LIST***", "***OLD_GROUP_LIST***":
// the date and the entry's lists.
void AddDateAndListPlaceholders(const Directory& people, const Viewer& viewer,
                                std::vector<PlaceholderStep>& placeholders, const SentDate& date,
                                const FormSelections& selections, const IdList& userIdList,
                                const IdList& groupIdList);

// "***VIEW_USER_LIST***", "***VIEW_GROUP_LIST***", "***OLD_VIEW***": the view to go back to.
void AddViewPlaceholders(std::vector<PlaceholderStep>& placeholders, const IdList& userIdListView,
                         const IdList& groupIdListView, const std::string& viewOld);

// "***OLD_ENTRY_ID***", "***DIARY_ENTRY***".
void AddEntryPlaceholders(std::vector<PlaceholderStep>& placeholders, const std::string& entryIdText,
                          const std::string& entryText);

// "***START_DELETE_COMMENT***", "***END_DELETE_COMMENT***": the markers turn the delete
// block into a comment unless an existing entry is shown.
void AddDeleteCommentPlaceholders(std::vector<PlaceholderStep>& placeholders, bool editing);


// "***FORM_TITLE***": "New appointment on 5 March 2024", "Change reminder on ...".
void AddFormTitlePlaceholder(std::vector<PlaceholderStep>& placeholders, bool editing, const std::string& entry,
                             const SentDate& date);
