// The load step of the view and form requests: what a page shows, read once from the
// store, the preference file and the membership files into plain data. Nothing here
// writes, and nothing here is HTML.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/store/EntryLists.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Preferences.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/views/DayView.h"
#include "orvo/views/ViewRequests.h"

// The diaries a calendar view shows (outside texts).
struct ShownLists {
  IdList UserIdList;
  IdList GroupIdList;
};

// The request's lists, else the preference file's. Groups bring their members (each
// once, after the listed users) when the request says "groupshow=members", or, without
// "groupshow", when both lists come from the preference file and it chose so.
ShownLists LoadShownLists(const SiteConfig& site, FileCache& files, const ViewPreferences& preferences,
                          const RequestedLists& requested);

// The owner whose copy an entry form shows: the first item of the user list, else the
// first item of the group list ("" when both are empty).
std::string FirstOwner(const IdList& userIdList, const IdList& groupIdList);

// The stored text an entry form shows, from its first owner's copy; nullopt when the form
// shows what the request carried (a new entry, a proposed change, a slot outside the day).
std::optional<std::string> LoadAppointmentFormText(const SiteConfig& site, FileCache& files,
                                                   const AppointmentFormRequest& form);
// A day note's text without a time, a timed note's with one.
std::optional<std::string> LoadNoteFormText(const SiteConfig& site, FileCache& files, const NoteFormRequest& form);

// What the daily form shows of a stored span: the first listed diary that holds it.
struct ShownSpan {
  std::string Text;
  bool Away = true;
};
std::optional<ShownSpan> LoadDailyFormSpan(const SiteConfig& site, FileCache& files, const DailyFormRequest& form);

// The preference file as the preferences page shows it: without a file the user alone; a
// file without a key means the user chose nobody, not themself.
PreferencesChoice LoadPreferencesChoice(const SiteConfig& site, const Viewer& viewer);

struct MainPageModel {
  Date Today;                   // the "Go to a date" form starts on it
  std::vector<DayModel> Agenda;  // the user's own diary, today and the six days after
  // Who of the user's usual diaries (the preference file's) is away, or at an all-day
  // event, today.
  EntryTable TodaySpans;
  IdList UsualUsers;
  IdList UsualGroups;
};

// The main page: the agenda and who is away today.
MainPageModel LoadMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Date& today);
