/*
 * Turns slots, dates, lists and texts into the placeholder steps of the entry forms. The text
 * functions split a count of quarter-hour slots into days, hours and minutes, and the Add
 * functions wrap them in steps that compute their value only when called. Many steps hold
 * references to the caller's arguments, so those must stay alive and in place until the page has
 * been filled.
 */
#include "orvo/pages/FormValues.h"

#include <algorithm>
#include <utility>

#include "orvo/calendar/TimeGrid.h"
#include "orvo/pages/Lists.h"

// Slot 38 gives 38 / 4 = 9, so "09". Nothing wraps at the end of a day: slot 96 gives "24".
std::string StartHoursText(int32_t slot) {
  if (slot <= 0) return "00";
  const int32_t hours = slot / SlotsPerHour;
  return (hours < 10 ? "0" : "") + std::to_string(hours);
}

// Slot 38 leaves 38 % 4 = 2 quarters, so "30". Only zero needs a second digit, since the other
// results are 15, 30 and 45.
std::string StartMinutesText(int32_t slot) {
  if (slot <= 0) return "00";
  const int32_t minutes = (slot % SlotsPerHour) * MinutesPerSlot;
  return (minutes == 0 ? "0" : "") + std::to_string(minutes);
}

// Counts whole days only: 203 slots give 203 / 96 = 2, and the rest is left to the hour and minute
// functions.
std::string DurationDaysText(int32_t slots) {
  if (slots <= 0) return "0";
  return std::to_string(slots / SlotsPerDay);
}

// Drops whole days first: 203 slots leave 11, and 11 / 4 gives "2".
std::string DurationHoursText(int32_t slots) {
  if (slots <= 0) return "0";
  return std::to_string((slots % SlotsPerDay) / SlotsPerHour);
}

// The operators run from left to right: 203 slots leave 11 after the days, 3 after the hours, and
// 3 * 15 gives "45".
std::string DurationMinutesText(int32_t slots) {
  if (slots <= 0) return "0";
  return std::to_string((slots % SlotsPerDay) % SlotsPerHour * MinutesPerSlot);
}

namespace {

// OptionElements compares whole texts, so each list must be spelled like the function that
// supplies its selection: "00" for starts, "0" for lengths.
const std::vector<std::string> StartMinuteValues = {"00", "15", "30", "45"};
const std::vector<std::string> LengthMinuteValues = {"0", "15", "30", "45"};

// Hours stay unpadded to match DurationHoursText; "07" would never equal its "7".
std::vector<std::string> HourValues() {
  std::vector<std::string> hours;
  for (int32_t hour = 0; hour < HoursPerDay; ++hour) hours.push_back(std::to_string(hour));
  return hours;
}

// Padded(7, 2) gives "07", and a text already wide enough is kept whole. The comparison comes
// first because width - text.size() is unsigned and would wrap to a huge count.
std::string Padded(int32_t value, size_t width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
}

// Where an appointment of duration slots from slot on date ends: its date and day slot.
std::pair<Date, int32_t> EndOf(const Date& date, int32_t slot, int32_t duration) {
  // Negative values count as 0. Slot 92 plus 8 slots is 100, which is one day on and slot 4, or
  // 01:00; a sum of exactly 96 is slot 0 of the next day.
  const int32_t end = std::max(slot, 0) + std::max(duration, 0);
  Date endDate = date;
  StepForward(endDate, end / SlotsPerDay);
  return {endDate, end % SlotsPerDay};
}

}  // namespace

// If no value equals selected, no option is marked and the browser makes its own choice.
std::string OptionElements(const std::vector<std::string>& values, const std::string& selected) {
  std::string options;
  for (const std::string& value : values)
    options += (value == selected ? "<option selected>" : "<option>") + PageText(value) + "</option>";
  return options;
}

// The steps keep a reference to slot, so they show its value at the time the page is filled, and a
// temporary must not be passed.
void AddStartPlaceholders(std::vector<PlaceholderStep>& placeholders, const int32_t& slot) {
  placeholders.push_back(Placeholder("***TIME_HOURS***", [&slot] { return StartHoursText(slot); }));
  placeholders.push_back(Placeholder("***TIME_MINUTES***", [&slot] { return StartMinutesText(slot); }));
  placeholders.push_back(Placeholder("***TIME_MINUTES_OPTIONS***",
                                     [&slot] { return OptionElements(StartMinuteValues, StartMinutesText(slot)); }));
}

void AddLengthAndEndPlaceholders(std::vector<PlaceholderStep>& placeholders, const Date& date, const int32_t& slot,
                                 const int32_t& duration) {
  // Holds references to the caller's date, slot and duration. The steps below capture end itself
  // by copy, because this local is gone by the time they run.
  const auto end = [&] { return EndOf(date, slot, duration); };
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***DURATION_HOURS_OPTIONS***",
                   [&duration] { return OptionElements(HourValues(), DurationHoursText(duration)); }),
       Placeholder("***DURATION_MINUTES_OPTIONS***",
                   [&duration] { return OptionElements(LengthMinuteValues, DurationMinutesText(duration)); }),
       Placeholder("***END_DATE***",
                   [end] {
                     // 31 December 2024 at slot 92 with 8 slots gives "2025-01-01".
                     const Date day = end().first;
                     return Padded(day.Year, 4) + "-" + Padded(day.Month, 2) + "-" + Padded(day.Day, 2);
                   }),
       Placeholder("***END_HOURS***", [end] { return Padded(end().second / SlotsPerHour, 2); }),
       Placeholder("***END_MINUTES_OPTIONS***", [end] {
         // Padded to two digits so that an end on the hour equals "00" in the list.
         return OptionElements(StartMinuteValues, Padded(end().second % SlotsPerHour * MinutesPerSlot, 2));
       })});
}

FormSelections FormListSelections(const Viewer& viewer, bool marksOwnLists, const IdList& userIdList,
                                  const IdList& groupIdList) {
  // The form's own lists mark themselves. Otherwise the viewer's id and group "0" are marked, and
  // the form's list texts still go along as the second part of each selection.
  if (marksOwnLists) return {SelectionBy(userIdList), SelectionBy(groupIdList)};
  return {{IdList(viewer.IdText), userIdList.Text()}, {IdList("0"), groupIdList.Text()}};
}

void AddDateAndListPlaceholders(const Directory& people, const Viewer& viewer,
                                std::vector<PlaceholderStep>& placeholders, const SentDate& date,
                                const FormSelections& selections, const IdList& userIdList,
                                const IdList& groupIdList) {
  // Copied so that the steps own their selections and the caller may pass a temporary; people,
  // viewer, date and both id lists are still held by reference.
  const ListSelection users = selections.Users;
  const ListSelection groups = selections.Groups;
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***YEAR***", [&date] { return PageText(date.YearText); }),
       Placeholder("***MONTH***", [&date] { return PageText(MonthText(date.Value)); }),
       Placeholder("***DAY***", [&date] { return PageText(date.DayText); }),
       Placeholder("***USER_ID***", [&viewer] { return UserIdValueOf(viewer); }),
       Placeholder("***USER_LIST***", [&people, users] { return BuildUserOptions(people, users); }),
       Placeholder("***GROUP_LIST***", [&people, groups] { return BuildGroupOptions(people, groups); }),
       Placeholder("***USER_CHECKBOXES***", [&people, users] { return BuildUserCheckboxes(people, users); }),
       Placeholder("***GROUP_CHECKBOXES***", [&people, groups] { return BuildGroupCheckboxes(people, groups); }),
       Placeholder("***OLD_USER_LIST***", [&userIdList] { return PageText(userIdList.Text()); }),
       Placeholder("***OLD_GROUP_LIST***", [&groupIdList] { return PageText(groupIdList.Text()); })});
}

void AddViewPlaceholders(std::vector<PlaceholderStep>& placeholders, const IdList& userIdListView,
                         const IdList& groupIdListView, const std::string& viewOld) {
  // All three values are held by reference, the view name included, so a string built just for
  // this call would be gone too early.
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***VIEW_USER_LIST***", [&userIdListView] { return PageText(userIdListView.Text()); }),
       Placeholder("***VIEW_GROUP_LIST***", [&groupIdListView] { return PageText(groupIdListView.Text()); }),
       Placeholder("***OLD_VIEW***", [&viewOld] { return PageText(viewOld); })});
}

void AddEntryPlaceholders(std::vector<PlaceholderStep>& placeholders, const std::string& entryIdText,
                          const std::string& entryText) {
  placeholders.push_back(Placeholder("***OLD_ENTRY_ID***", [&entryIdText] { return PageText(entryIdText); }));
  placeholders.push_back(Placeholder("***DIARY_ENTRY***", [&entryText] { return FormFieldText(entryText); }));
}

// Both markers hang on the same flag, so the comment is opened and closed together. The flag is
// copied into the steps and may be a temporary.
void AddDeleteCommentPlaceholders(std::vector<PlaceholderStep>& placeholders, bool editing) {
  placeholders.push_back(
      Placeholder("***START_DELETE_COMMENT***", [editing] { return editing ? std::string() : std::string("<!--"); }));
  placeholders.push_back(
      Placeholder("***END_DELETE_COMMENT***", [editing] { return editing ? std::string() : std::string("-->"); }));
}

void AddFormTitlePlaceholder(std::vector<PlaceholderStep>& placeholders, bool editing, const std::string& entry,
                             const SentDate& date) {
  // The entry word is copied, so a literal can be passed, but date is held by reference and must
  // outlive the step.
  placeholders.push_back(Placeholder("***FORM_TITLE***", [editing, entry, &date] {
    return std::string(editing ? "Change " : "New ") + entry + " on " +
           PageText(date.DayText + " " + MonthText(date.Value) + " " + date.YearText);
  }));
}
