// The conflict page: a new or changed appointment clashes with participants' diaries.
#include "orvo/pages/ConflictPage.h"

#include "orvo/entries/FreeTimes.h"
#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "base/Errors.h"
#include "orvo/request/Identity.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/ListHelpers.h"

namespace {

std::string ItemHead(const SiteConfig& site, int32_t id) {
  if (id > 0) return "<LI><B>" + PageText(ParticipantName(site, id)) + "</B> has an appointment at ";
  return "<LI>The <B>" + PageText(ParticipantName(site, id)) + "</B> group has an appointment at ";
}

// The day page of the clash date showing only that user's or group's diary.
std::string DayLink(const SiteConfig& site, const Viewer& viewer, int32_t id, const TextDate& date) {
  const std::string day = UrlArgument(date.Day.Text);
  const std::string month = UrlArgument(date.Month.Text);
  const std::string year = UrlArgument(date.Year.Text);
  return "(<A HREF = \"" + OrvoPathValue(site) + "?" + "day=" + day + "&" + "month=" + month + "&" + "year=" + year +
         "&" + "userid=" + UrlArgument(viewer.IdText) + "&" + "view=Day" + "&" + (id > 0 ? "useridlist=" : "groupidlist=") +
         std::to_string(id) + "\">View</A>)" + "<P>";
}

std::string ClashItem(const SiteConfig& site, const Viewer& viewer, const CheckEntry& entry) {
  const ExtendedAppointment& clash = *entry.Clash;
  const TextDate& date = clash.StartDate;
  return ItemHead(site, entry.Id) + SlotTimeText(clash.StartSlot) + " on " + PageText(date.Day.Text) + " " +
         PageText(date.Month.Text) + " " + PageText(date.Year.Text) + " " + DayLink(site, viewer, entry.Id, date);
}

// The block between a pair of markers shows only for its own verb.
std::string MarkerUnless(bool shown, const char* marker) { return shown ? std::string() : std::string(marker); }

}  // namespace

std::string ConflictItems(const SiteConfig& site, const Viewer& viewer, const CheckList& list) {
  std::string items;
  for (const CheckEntry& entry : list)
    if (!entry.Free && entry.Clash) items += ClashItem(site, viewer, entry);
  return items;
}

Answer WriteConflictPage(const SiteConfig& site, const Viewer& viewer, const AppointmentChange& action,
                         const CheckList& list) {
  const bool adding = action.Verb == EntryVerb::Add;
  const bool editing = action.Verb == EntryVerb::Edit;
  return WritePage(site, viewer, "conflicttemplate.htm", "conflict.htm",
            {Placeholder("***YEAR***", [&] { return PageText(action.Date.Year.Text); }),
             Placeholder("***MONTH***", [&] { return PageText(action.Date.Month.Text); }),
             Placeholder("***DAY***", [&] { return PageText(action.Date.Day.Text); }),
             Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
             Placeholder("***OLD_USER_LIST***", [&] { return PageText(action.UserIdList); }),
             Placeholder("***OLD_GROUP_LIST***", [&] { return PageText(action.GroupIdList); }),
             Placeholder("***VIEW_USER_LIST***", [&] { return PageText(action.UserIdListView); }),
             Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(action.GroupIdListView); }),
             Placeholder("***USER_CONFLICTS***", [&] { return ConflictItems(site, viewer, list); }),
             Placeholder("***FREE_TIMES***", [&] { return FreeTimeItems(site, viewer.IdText, action, list); }),
             Placeholder("***START_ADD_COMMENT***", [=] { return MarkerUnless(adding, "<!--"); }),
             Placeholder("***END_ADD_COMMENT***", [=] { return MarkerUnless(adding, "-->"); }),
             Placeholder("***START_EDIT_COMMENT***", [=] { return MarkerUnless(editing, "<!--"); }),
             Placeholder("***END_EDIT_COMMENT***", [=] { return MarkerUnless(editing, "-->"); }),
             Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
             Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); })});
}
