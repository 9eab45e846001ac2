// The day page: one day of the chosen diaries, its reminders and its time list.
#include "orvo/pages/DayPage.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/Names.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/request/Identity.h"
#include "orvo/request/Params.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/EntryLinks.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/store/Sort.h"
#include "orvo/calendar/Dates.h"

namespace {

constexpr const char* TodayColour = "#FF9898";
constexpr const char* OtherDayColour = "#E7E7E7";

// A day request shows its own record; after an entry action, the return view.
DayViewRequest& DayRecord() {
  if (VavData.RequestKind == KindDay) {
    if (VavData.DayViewData) return *VavData.DayViewData;
  } else if (ReturnDayViewData) {
    return *ReturnDayViewData;
  }
  throw DiaryError("day page without a day record");
}

void AppendName(std::string& result, const std::string& name) {
  if (!result.empty()) result += " / ";
  result += name;
}

std::string FullDate(const TextDate& date) {
  const int32_t weekday = WeekdayNumber(date);
  const std::string dayName = weekday >= 1 && weekday <= 7 ? DayNames[weekday] : "";
  return PageText(dayName + " " + date.Day.Text + " " + date.Month.Text + " " + date.Year.Text);
}

std::string EntryText(const SiteConfig& site, const SlotEntry& node, const TextDate& shown, int32_t daySlot) {
  if (node.Kind == 1)
    return ReadAppointmentText(site, node.Owner, shown, daySlot, node.Extension ? &*node.Extension : nullptr,
                               node.EntryId.Text);
  if (node.Kind == 2) return ReadTimedNoteText(site, node.Owner, shown, daySlot, node.EntryId.Text);
  return "";
}

bool TableHolds(const EntryTable& table, int32_t entryId) {
  for (const EntryRow& entry : table)
    if (entry.EntryId.Value == entryId) return true;
  return false;
}

void AppendEntryBlock(const SiteConfig& site, std::string& block, const EntryRow& entry, int32_t daySlot) {
  const bool appointment = entry.Kind == 1;
  block += "<FONT COLOR=\"RED\">";
  block += SlotTimeText(daySlot);
  if (appointment) (block += " - ") += SlotTimeText(daySlot + entry.Duration);
  block += "</FONT><BR>";
  AppendEntryLink(block, site.ScriptUrl, entry);
  AppendPageText(block, entry.Names);
  block += "</A>: ";
  if (appointment) block += "<B>";
  AppendPageText(block, entry.Text);
  block += "<BR>";
  if (appointment) block += "</B>";
}

}  // namespace

std::string BuildNames(const SiteConfig& site, const std::string& userIdList, const std::string& groupIdList) {
  std::string names;
  ForEachListId(userIdList,
                [&](const std::string&, int32_t id) { AppendName(names, PersonName(GetUserName(site, id))); });
  ForEachListId(groupIdList, [&](const std::string&, int32_t id) { AppendName(names, GetGroupName(site, id)); });
  return PageText(names);
}

EntryTable SlotEntries(const SiteConfig& site, const SlotList& list, const TextDate& shown, int32_t slot) {
  EntryTable table;
  ClearEntryTable(table);
  for (const SlotEntry& node : list) {
    // An entry that several shown diaries share is listed once; its text is the same.
    if (TableHolds(table, node.EntryId.Value)) continue;
    EntryRow candidate;
    candidate.Kind = node.Kind;
    candidate.EntryId = node.EntryId;
    candidate.YearText = shown.Year.Text;
    candidate.MonthText = shown.Month.Text;
    candidate.DayText = shown.Day.Text;
    candidate.Slot = slot;
    candidate.Duration = node.Duration;
    candidate.Extension = node.Extension;
    candidate.Text = EntryText(site, node, shown, slot);
    AddEntry(site, table, candidate);
  }
  if (!table.empty()) SortEntries(table, 0, static_cast<int>(table.size()) - 1);
  return table;
}

std::string BuildTimeList(const SiteConfig& site, const SlotLists& lists, const TextDate& shown) {
  std::string result;
  for (int32_t slot = 0; slot < static_cast<int32_t>(lists.size()); ++slot) {
    if (lists[slot].empty()) continue;
    EntryTable table = SlotEntries(site, lists[slot], shown, slot);
    for (const EntryRow& entry : table) {
      if (!result.empty()) result += "<P>";
      AppendEntryBlock(site, result, entry, slot);
    }
    FreeEntryTable(table);
  }
  return result;
}

std::string DayColour(const TextDate& date) {
  std::string year = "Current", month = "Current", day = "Current";
  ResolveCurrent(year, month, day);
  const bool today = date.Year.Text == year && date.Month.Text == month && date.Day.Text == day;
  return today ? TodayColour : OtherDayColour;
}

std::string ReloadLine(const SiteConfig& site, int32_t refresh, const std::string& query) {
  if (refresh <= 0) return "";
  return "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"" + NumberText(refresh) + ";URL=" + OrvoPathValue(site) + "?" +
         PageText(query) + "\">";
}

std::string ReturnViewQuery(const TextDate& date, const std::string& view, const std::string& userIdList,
                            const std::string& groupIdList) {
  return "day=" + date.Day.Text + "&month=" + date.Month.Text + "&year=" + date.Year.Text + "&view=" + view +
         "&userid=" + VavData.UserIdText + "&useridlist=" + userIdList + "&groupidlist=" + groupIdList;
}

void AddDatePartPlaceholders(std::vector<PlaceholderStep>& placeholders, const std::string& name, const TextDate& date) {
  placeholders.insert(placeholders.end(),
                      {Placeholder("***" + name + "(DAY)***", [&date] { return PageText(date.Day.Text); }),
                       Placeholder("***" + name + "(MONTH)***", [&date] { return PageText(date.Month.Text); }),
                       Placeholder("***" + name + "(YEAR)***", [&date] { return PageText(date.Year.Text); })});
}

void AddPathPlaceholders(const SiteConfig& site, std::vector<PlaceholderStep>& placeholders,
                         std::function<std::string()> reloadLine) {
  placeholders.insert(placeholders.end(), {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                                           Placeholder("***METHOD***", MethodValue),
                                           Placeholder("***ORVO_PATH_AND_DATA***", std::move(reloadLine))});
}

// The one line that says what the action before this page did; daily entries are
// not stored, so they say nothing.
std::string DoneLine() {
  static const struct {
    int32_t Kind;
    const char* Text;
  } lines[] = {
      {KindAddAppointment, "The appointment was added."},   {KindEditAppointment, "The appointment was changed."},
      {KindDeleteAppointment, "The appointment was deleted."}, {KindAddTimedNote, "The timed note was added."},
      {KindEditTimedNote, "The timed note was changed."},    {KindDeleteTimedNote, "The timed note was deleted."},
      {KindAddGeneralNote, "The reminder was added."},       {KindEditGeneralNote, "The reminder was changed."},
      {KindDeleteGeneralNote, "The reminder was deleted."},
  };
  for (const auto& line : lines) {
    if (line.Kind == VavData.RequestKind) return std::string("<p class=\"done\" role=\"status\">") + line.Text + "</p>";
  }
  return {};
}

void AddViewerPlaceholders(const SiteConfig& site, std::vector<PlaceholderStep>& placeholders,
                           const std::string& userIdList, const std::string& groupIdList) {
  placeholders.insert(placeholders.end(),
                      {Placeholder("***DONE***", DoneLine),
                       Placeholder("***USER_NAME***", [] { return PageText(PersonName(VavData.UserName)); }),
                       Placeholder("***USER_ID***", UserIdValue),
                       Placeholder("***USER_LIST***", [&site] { return BuildUserOptions(site); }),
                       Placeholder("***GROUP_LIST***", [&site] { return BuildGroupOptions(site); }),
                       Placeholder("***USER_ID_LIST***", [&userIdList] { return PageText(userIdList); }),
                       Placeholder("***GROUP_ID_LIST***", [&groupIdList] { return PageText(groupIdList); })});
}

void RenderDayPage(const SiteConfig& site) {
  DayViewRequest& record = DayRecord();
  const bool returnView = VavData.RequestKind != KindDay;
  std::vector<PlaceholderStep> placeholders = {Placeholder("***FULL_DATE***", [&] { return FullDate(record.Date); })};
  AddDatePartPlaceholders(placeholders, "PREVIOUS_DAY", record.PreviousDay);
  AddDatePartPlaceholders(placeholders, "NEXT_DAY", record.NextDay);
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***NAMES***", [&] { return BuildNames(site, record.UserIdList, record.GroupIdList); }),
       Placeholder("***YEAR***", [&] { return PageText(record.Date.Year.Text); }),
       Placeholder("***MONTH***", [&] { return PageText(record.Date.Month.Text); }),
       Placeholder("***DAY***", [&] { return PageText(record.Date.Day.Text); })});
  AddPathPlaceholders(site, placeholders, [&] {
    // A day request reloads itself; a return view reloads its day.
    const std::string query =
        returnView ? ReturnViewQuery(record.Date, "Day", record.UserIdList, record.GroupIdList) : RequestText;
    return ReloadLine(site, record.Refresh, query);
  });
  AddViewerPlaceholders(site, placeholders, record.UserIdList, record.GroupIdList);
  placeholders.insert(placeholders.end(),
                      {Placeholder("***DAY_DATA***", [&] { return BuildReminders(site, record.DayList, record.Date); }),
                       Placeholder("***TIME_DATA***", [&] { return BuildTimeList(site, record.Slots, record.Date); }),
                       Placeholder("***COLOUR***", [&] { return DayColour(record.Date); })});
  WritePage(site, "daytemplate.htm", "day.htm", placeholders);
  if (returnView && ReturnDayViewData) {
    FreeSlotLists(ReturnDayViewData->Slots);
    FreeDayList(ReturnDayViewData->DayList);
    ReturnDayViewData.reset();
  }
}
