/*
 * Builds the link tag of a shown entry from two halves: what to edit, taken from the entry, and
 * which view to come back to, taken from the request's global view data. The same entry therefore
 * links differently from a day and from a week. Every pair of the first half ends in "&", so the
 * second half can follow it directly or be empty.
 */
#include "orvo/store/EntryLinks.h"

#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "orvo/request/Paths.h"

namespace {

// "&" stays raw inside the HREF: the form parsers expect the pairs exactly so.
std::string Pair(const std::string& name, const std::string& value) { return name + "=" + value + "&"; }

// Last in the query, so its final pair carries no "&" after it.
std::string ViewPart(const char* viewOld, const std::string& users, const std::string& groups) {
  return Pair("viewold", viewOld) + Pair("useridlistview", PageText(users)) + "groupidlistview=" + PageText(groups);
}

// The userid is that of the request, not of the entry; the entry gives only the participant lists.
std::string ParticipantPairs(const tEntry& entry) {
  return Pair("userid", PageText(VavData.UserIdText)) + Pair("useridlist", PageText(entry.UserIds)) +
         Pair("groupidlist", PageText(entry.GroupIds));
}

std::string DatePairs(const std::string& year, const std::string& month, const std::string& day) {
  return Pair("year", PageText(year)) + Pair("month", PageText(month)) + Pair("day", PageText(day));
}

std::string KindPart(const tEntry& entry) {
  const std::string entryId = Pair("entryid", PageText(entry.EntryId.Text));
  switch (entry.Kind) {
    case 1: {
      // Shown on a later day of its run, it links with the whole appointment.
      const tExtendedAppointment* extension = entry.Extension ? &*entry.Extension : nullptr;
      // An appointment of 20 slots begun on the 3rd at slot 90 and shown on the 4th links with the
      // 3rd, 90 and 20. The entry's own day, slot and duration describe just the part on the shown
      // day, and are right only without an extension.
      const std::string dates =
          extension ? DatePairs(extension->StartDate.Year.Text, extension->StartDate.Month.Text,
                                extension->StartDate.Day.Text)
                    : DatePairs(entry.YearText, entry.MonthText, entry.DayText);
      const int32_t slot = extension ? extension->StartSlot : entry.Slot;
      const int32_t length = extension ? extension->Length : entry.Duration;
      return "view=Edit_Appointment&" + dates + ParticipantPairs(entry) + Pair("timeslot", std::to_string(slot)) +
             Pair("duration", std::to_string(length)) + entryId;
    }
    case 2:
      return "view=Edit_Note&" + DatePairs(entry.YearText, entry.MonthText, entry.DayText) + ParticipantPairs(entry) +
             Pair("timeslot", std::to_string(entry.Slot)) + entryId;
    case 3:
      // A day note has no quarter hour (its slot is -1), so the word None goes in place of a
      // number.
      return "view=Edit_Note&" + DatePairs(entry.YearText, entry.MonthText, entry.DayText) + ParticipantPairs(entry) +
             Pair("timeslot", "None") + entryId;
    default:
      return "";
  }
}

// The view being shown decides first. The return data counts only when none of the three views
// matches with its data loaded; with neither, the link names no view to return to.
std::string ViewOfRequest() {
  if (VavData.RequestKind == KindDay && VavData.DayViewData)
    return ViewPart("Day", VavData.DayViewData->UserIdList, VavData.DayViewData->GroupIdList);
  if (VavData.RequestKind == KindWeek && VavData.WeekViewData)
    return ViewPart("Week", VavData.WeekViewData->UserIdList, VavData.WeekViewData->GroupIdList);
  // From the month a saved entry returns to its day, where a click on the day leads.
  if (VavData.RequestKind == KindMonth && VavData.MonthViewData)
    return ViewPart("Day", VavData.MonthViewData->UserIdList, VavData.MonthViewData->GroupIdList);
  if (ReturnDayViewData) return ViewPart("Day", ReturnDayViewData->UserIdList, ReturnDayViewData->GroupIdList);
  if (ReturnWeekViewData) return ViewPart("Week", ReturnWeekViewData->UserIdList, ReturnWeekViewData->GroupIdList);
  return "";
}

}  // namespace

std::string BuildEntryLink(const tEntry& entry) {
  return "<A HREF=\"" + PageText(DiaryScriptUrl) + "?" + KindPart(entry) + ViewOfRequest() + "\">";
}
