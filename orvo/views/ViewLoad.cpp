/*
 * Loads what pages and forms need before they are written: which diaries to show, the stored text
 * a form opens with, the preferences and the main page's model. LoadShownLists combines the
 * request's lists with the preferences and can widen the users by group members. The form loaders
 * return nullopt when there is no stored entry to read; the appointment and note loaders look only
 * in the diary FirstOwner names, while LoadDailyFormSpan searches all the listed ones.
 */
#include "orvo/views/ViewLoad.h"

#include <algorithm>

#include "base/IniFile.h"
#include "base/Numbers.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/store/Spans.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/views/SpanView.h"

namespace {

// The members of the listed groups join the user list, each once, after its own items.
IdList WithGroupMembers(const SiteConfig& site, FileCache& files, const IdList& userIdList,
                        const IdList& groupIdList) {
  // The list is rebuilt as comma-separated text, with listed holding the same ids for the
  // duplicate check. Users "3,5" and a group with members 5 and 8 give "3,5,8".
  std::string users;
  std::vector<int32_t> listed;
  const auto add = [&](const std::string& text, int32_t id) {
    users += (users.empty() ? "" : ",") + text;
    listed.push_back(id);
  };
  for (const IdList::Item& user : userIdList.Items()) add(user.Text, user.Id);
  for (const IdList::Item& group : groupIdList.Items()) {
    for (int32_t member : ReadIdFile(files, MembershipFilePath(site.AdminPath, group.Text))) {
      const bool known = std::find(listed.begin(), listed.end(), member) != listed.end();
      if (member > 0 && !known) add(NumberText(member), member);
    }
  }
  // With no users and no members found, the given list goes back unchanged instead of one built
  // from empty text.
  return users.empty() ? userIdList : IdList(std::move(users));
}

// Today and the six days after it.
constexpr int AgendaDays = 7;

// Entries are stored only at the slots of a day; no text can exist elsewhere.
bool IsDaySlot(int32_t slot) { return slot >= 0 && slot < SlotsPerDay; }

}  // namespace

ShownLists LoadShownLists(const SiteConfig& site, FileCache& files, const ViewPreferences& preferences,
                          const RequestedLists& requested) {
  ShownLists shown{requested.Users.value_or(preferences.Users), requested.Groups.value_or(preferences.Groups)};
  // The request's own members choice wins. Without one, the preference counts only if the request
  // names neither users nor groups, so a stored setting never widens lists the request chose.
  const bool members =
      requested.Members.value_or(!requested.Users && !requested.Groups && preferences.Members);
  if (members) shown.UserIdList = WithGroupMembers(site, files, shown.UserIdList, shown.GroupIdList);
  return shown;
}

std::string FirstOwner(const IdList& userIdList, const IdList& groupIdList) {
  const std::string owner = userIdList.FirstItemText();
  // Users come before groups; the result is empty if both lists are, which the form loaders'
  // number conversion has to catch.
  return owner.empty() ? groupIdList.FirstItemText() : owner;
}

std::optional<std::string> LoadAppointmentFormText(const SiteConfig& site, FileCache& files,
                                                   const AppointmentFormRequest& form) {
  const auto owner = TextToInteger(FirstOwner(form.UserIdList, form.GroupIdList));
  // The slot is checked before the read, as the request may carry one outside the day.
  if (!owner || form.EntryId.Text == "None" || form.Stored || !IsDaySlot(form.TimeSlot.Value)) return std::nullopt;
  return ReadAppointmentText(site, files, *owner, form.Date.Value, form.TimeSlot.Value, nullptr, form.EntryId.Text);
}

std::optional<std::string> LoadNoteFormText(const SiteConfig& site, FileCache& files, const NoteFormRequest& form) {
  const auto owner = TextToInteger(FirstOwner(form.UserIdList, form.GroupIdList));
  if (!owner || form.EntryId.Text == "None") return std::nullopt;
  // A slot text of "None" marks a day note, so this test must come before the slot's range check.
  if (form.TimeSlot.Text == "None") return ReadDayNoteText(site, files, *owner, form.Date.Value, form.EntryId.Text);
  if (!IsDaySlot(form.TimeSlot.Value)) return std::nullopt;
  return ReadTimedNoteText(site, files, *owner, form.Date.Value, form.TimeSlot.Value, form.EntryId.Text);
}

std::optional<ShownSpan> LoadDailyFormSpan(const SiteConfig& site, FileCache& files, const DailyFormRequest& form) {
  if (form.EntryId.Text == "None") return std::nullopt;
  std::optional<StoredSpan> span;
  // Users' diaries are tried before groups'; once a span is found, the remaining ids are passed
  // over without a lookup.
  for (const IdList* list : {&form.UserIdList, &form.GroupIdList})
    for (const int32_t id : list->Ids())
      if (!span) span = FindSpanAt(site, files, id, form.Date.Value, NumberText(form.EntryId.Value));
  if (!span) return std::nullopt;
  return ShownSpan{SpanText(site, files, *span), span->Kind == SpanKind::Away};
}

PreferencesChoice LoadPreferencesChoice(const SiteConfig& site, const Viewer& viewer) {
  const std::string path = PreferenceFilePath(site, viewer.IdText);
  // Without a preference file the viewer's own diary is chosen. In an existing file a missing
  // users key gives "0" instead, not the viewer.
  if (!FileExists(path)) return {IdList(viewer.IdText), IdList("0"), 60, false};
  const IniFile file = IniFile::Read(path);
  return {IdList(file.String("View", "users", "0")), IdList(file.String("View", "groups", "0")),
          file.Integer("View", "refresh", 60), file.Integer("View", "members", 0) == 1};
}

MainPageModel LoadMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Date& today) {
  MainPageModel page;
  page.Today = today;
  // The agenda covers the viewer's own diary alone, whatever the preferences say; the spans below
  // follow the usual lists.
  page.Agenda = LoadDays(site, files, today, AgendaDays, IdList(viewer.IdText), IdList("0"));
  const ViewPreferences usual = ReadViewPreferences(site, viewer);
  page.UsualUsers = usual.Users;
  page.UsualGroups = usual.Groups;
  page.TodaySpans = SpanEntries(site, files, LoadShownSpans(site, files, usual.Users, usual.Groups, today, today), today);
  return page;
}
