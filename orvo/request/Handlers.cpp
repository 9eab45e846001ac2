/*
 * Carries out each parsed request and gives the answer it ends on. Views load their model and then
 * render it, and forms are first completed with the stored entry's text. Entry actions change the
 * store and hand the outcome to PageAfter, which picks the page that follows. The feed handler
 * settles its lists and answers with the calendar text itself. A new feed address needs
 * LoadFeedAddressChoice to run before its handler, because that step fills in the lists taken from
 * the preferences.
 */
#include "orvo/request/Handlers.h"

#include <ctime>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/Errors.h"
#include "orvo/entries/EntryChanges.h"
#include "orvo/entries/FormTokens.h"
#include "orvo/pages/AppointmentFormPage.h"
#include "orvo/pages/ConflictPage.h"
#include "orvo/pages/SeriesConflictPage.h"
#include "orvo/pages/DailyFormPage.h"
#include "orvo/pages/DayPage.h"
#include "orvo/pages/DeleteQueryPage.h"
#include "orvo/pages/MainPage.h"
#include "orvo/pages/MonthPage.h"
#include "orvo/pages/NoteFormPage.h"
#include "orvo/pages/PreferencesPage.h"
#include "orvo/pages/SelectPage.h"
#include "orvo/pages/WeekPage.h"
#include "orvo/request/Answer.h"
#include "orvo/request/CalendarLoad.h"
#include "orvo/request/FeedAnswer.h"
#include "orvo/request/Clock.h"
#include "orvo/request/Params.h"
#include "orvo/request/SubscribeParsers.h"
#include "orvo/store/AdminNames.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Preferences.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Series.h"
#include "orvo/views/Names.h"
#include "orvo/views/DayView.h"
#include "orvo/views/Directory.h"
#include "orvo/views/FeedView.h"
#include "orvo/views/ViewLoad.h"
#include "orvo/pages/FeedPage.h"
#include "orvo/pages/SubscribePage.h"
#include "orvo/store/FeedAddresses.h"

namespace {

// The main page, loaded and rendered; every answer has a page of its own, so it is written anew.
Answer WriteMainPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Date& today) {
  return RenderMainPage(site, files, viewer, LoadMainPage(site, files, viewer, today));
}

// "Anna Berg, Team North": the diaries a list pair names.
std::string NamesOf(const SiteConfig& site, FileCache& files, const IdList& users, const IdList& groups) {
  std::string names;
  for (const IdList* list : {&users, &groups}) {
    for (const int32_t id : list->Ids()) {
      const std::string name = ParticipantName(site, files, id);
      // An id without a name is skipped together with its separator, so lists holding only such
      // ids end as "nobody", just like empty ones.
      if (!name.empty()) names += (names.empty() ? "" : ", ") + name;
    }
  }
  return names.empty() ? "nobody" : names;
}

// The load step of the subscribe page; each listed address gets a form token of its own.
SubscribePageModel LoadSubscribePage(const RequestContext& context, const SubscribeRequest& request) {
  const auto& [site, files, viewer, today] = context;
  SubscribePageModel page;
  page.Request = request;
  for (FeedAddress& address : FeedAddressesOf(site.AdminPath, viewer.Id)) {
    // "0" is the text of a list that names nobody. For viewer 7 only the users "7" with the groups
    // "0" count as the own diary; one more user or group makes the page spell out the names.
    const bool own = address.UserIdList == viewer.IdText && address.GroupIdList == "0";
    // Worked out before the address is moved into the page below; after that move its lists can no
    // longer be relied on.
    std::string shows =
        own ? "Your diary" : NamesOf(site, files, IdList(address.UserIdList), IdList(address.GroupIdList));
    // The token is issued in the viewer's own diary folder, and a new one is made for each address
    // every time the page is loaded.
    std::string token = IssueFormToken(files, site.DiaryPath + viewer.IdText + "/", std::time(nullptr));
    page.Addresses.push_back({std::move(address), std::move(shows), std::move(token)});
  }
  page.People.Groups = LoadGroupEntries(site, files);
  const ViewPreferences preferences = ReadViewPreferences(site, viewer);
  page.PreferredNames = NamesOf(site, files, preferences.Users, preferences.Groups);
  // Only the user list decides: without it the page gets no viewing names, even when a group list
  // was sent.
  if (!request.UserIdList.Text().empty())
    page.ViewingNames = NamesOf(site, files, request.UserIdList, request.GroupIdList);
  return page;
}

// The query that reloads the day or week an action returns to.
std::string ReturnViewQuery(const Viewer& viewer, const SentDate& date, const std::string& view,
                            const ReturnToView& end) {
  // Day and year are repeated as the texts of the date, while the month is written from its value.
  // The lists are the ones the action returns to, so a reload shows the same diaries even if the
  // preferences name others.
  return "day=" + date.DayText + "&month=" + MonthText(date.Value) + "&year=" + date.YearText + "&view=" + view +
         "&userid=" + viewer.IdText + "&useridlist=" + end.UserIdList.Text() +
         "&groupidlist=" + end.GroupIdList.Text();
}

// The day or week an entry action returns to, reporting what it did.
// marked: the entry whose participants the option lists mark; none after a delete.
template <typename Action>
Answer ReturnViewPage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const ReturnToView& end,
                      RequestKind done, const Action* marked, const Date& today) {
  const int32_t refresh = ReadViewPreferences(site, viewer).Refresh;
  const ShownLists lists{end.UserIdList, end.GroupIdList};
  // Clears the frame's marks first, so that they come from the action alone and a null marked
  // leaves none. The frame is taken by value and handed back, which lets both branches below wrap
  // their FrameOf call in it.
  auto marking = [marked](CalendarFrame frame) {
    frame.MarkedUsers.reset();
    frame.MarkedGroups.reset();
    if (marked != nullptr) {
      frame.MarkedUsers = marked->UserIdList;
      frame.MarkedGroups = marked->GroupIdList;
    }
    return frame;
  };
  if (end.Day) {
    const std::string reload = ReturnViewQuery(viewer, end.Date, "Day", end);
    return WriteDayPage(site, files, viewer,
                        LoadDayPage(site, files, end.Date, marking(FrameOf(lists, refresh, reload, done, today))));
  }
  // The reload names the week's Monday, in the request's texts when the request named it.
  const std::string reload = ReturnViewQuery(viewer, AsSent(WeekStart(end.Date.Value), end.Date), "Week", end);
  // The page is loaded from the date as sent, and only the reload query uses the Monday: for
  // Wednesday 15 May 2024 the reload names the 13th.
  return WriteWeekPage(site, files, viewer,
                       LoadWeekPage(site, files, end.Date, marking(FrameOf(lists, refresh, reload, done, today))));
}

// The page an entry action ends on; the return view reports the action's kind. Only a
// stored entry can be asked about and only an appointment can clash.
template <typename Action>
Answer PageAfter(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Action& action, ActionEnd end,
                 const Date& today) {
  // The outcomes are tried one after the other, and what is left must be a ReturnToView: the
  // std::get at the end throws for anything else. A new kind of ActionEnd therefore needs a branch
  // of its own before that point.
  if (auto* answer = std::get_if<Answer>(&end)) return *answer;
  if (auto* ask = std::get_if<AskAboutRemoved>(&end)) {
    // Decided at compile time for each Action, so WriteDeleteQueryPage needs no form that takes a
    // DailyChange. Getting here with one is a program error, hence the exception instead of a
    // page.
    if constexpr (std::is_same_v<Action, DailyChange>)
      throw DiaryError("delete query page after a daily entry action");
    else
      return WriteDeleteQueryPage(site, files, viewer, action, ask->Removed);
  }
  if (auto* clashes = std::get_if<ShowSeriesClash>(&end)) {
    // The same split the other way round: only AppointmentChange compiles the call, and the other
    // actions compile the throw.
    if constexpr (std::is_same_v<Action, AppointmentChange>)
      return WriteSeriesConflictPage(site, files, viewer, action, *clashes);
    else
      throw DiaryError("conflict page of a series after an action on no appointment");
  }
  if (auto* clash = std::get_if<ShowClash>(&end)) {
    if constexpr (std::is_same_v<Action, AppointmentChange>)
      return WriteConflictPage(site, files, viewer, action, clash->Conflict);
    else
      throw DiaryError("conflict page after an action on no appointment");
  }
  // Points at the caller's action, which lives until the page has been written.
  const Action* marked = action.Verb() == EntryVerb::Delete ? nullptr : &action;
  return ReturnViewPage(site, files, viewer, std::get<ReturnToView>(end), action.Kind, marked, today);
}

}  // namespace

Answer Handle(const RequestContext& context, MainPageRequest&) {
  return WriteMainPage(context.Site, context.Files, context.Asker, context.Today);
}

// A calendar view: parse gave the date and the lists it names; load reads the preference
// file (refresh, and the lists the request left out) and then the shown diaries; render
// writes the page.
Answer Handle(const RequestContext& context, DayViewRequest& request) {
  // The preferences are read in here, before the diaries, because the frame's lists decide which
  // diaries LoadDayPage has to show.
  CalendarFrame frame = LoadCalendarFrame(context.Site, context.Files, context.Asker, request.Lists,
                                          request.ReloadQuery, RequestKind::Day, context.Today);
  const DayPageModel page = LoadDayPage(context.Site, context.Files, request.Date, std::move(frame));
  return WriteDayPage(context.Site, context.Files, context.Asker, page);
}

Answer Handle(const RequestContext& context, WeekViewRequest& request) {
  CalendarFrame frame = LoadCalendarFrame(context.Site, context.Files, context.Asker, request.Lists,
                                          request.ReloadQuery, RequestKind::Week, context.Today);
  const WeekPageModel page = LoadWeekPage(context.Site, context.Files, request.Date, std::move(frame));
  return WriteWeekPage(context.Site, context.Files, context.Asker, page);
}

Answer Handle(const RequestContext& context, MonthViewRequest& request) {
  const ViewPreferences preferences = ReadViewPreferences(context.Site, context.Asker);
  const ShownLists lists = LoadShownLists(context.Site, context.Files, preferences, request.Lists);
  MonthPageModel page;
  // The month is built first, since the entries are then loaded for exactly the days and lists it
  // holds.
  page.Month = BuildMonth(request.Date, request.FirstWeekday, request.EndCell, lists.UserIdList, lists.GroupIdList,
                          context.Today);
  page.Entries = LoadMonthEntries(context.Site, context.Files, page.Month);
  page.Series = ReadSeriesIndex(context.Files, context.Site.DiaryPath);
  return WriteMonthPage(context.Site, context.Files, context.Asker, page);
}

Answer Handle(const RequestContext& context, SelectViewRequest& request) {
  const bool members = ReadViewPreferences(context.Site, context.Asker).Members;
  return WriteSelectPage(context.Site, context.Files, context.Asker, request, members,
                         LoadDirectory(context.Site, context.Files));
}

// An entry form: parse gave what the form was sent; load adds the stored entry's text.
Answer Handle(const RequestContext& context, AppointmentFormRequest& request) {
  // Without a stored text the request keeps the EntryText that parsing gave it. This is why the
  // form handlers take their request by non-const reference.
  if (auto text = LoadAppointmentFormText(context.Site, context.Files, request)) request.EntryText = std::move(*text);
  // Only an appointment being edited can belong to a stored series; for a new one EntryId is not
  // looked at.
  const std::optional<SeriesRecord> series =
      request.Editing ? SeriesOfEntry(context.Files, context.Site.DiaryPath, request.EntryId.Value) : std::nullopt;
  return WriteAppointmentForm(context.Site, context.Files, context.Asker, LoadDirectory(context.Site, context.Files),
                              request, series);
}

Answer Handle(const RequestContext& context, NoteFormRequest& request) {
  if (auto text = LoadNoteFormText(context.Site, context.Files, request)) request.EntryText = std::move(*text);
  return WriteNoteForm(context.Site, context.Files, context.Asker, LoadDirectory(context.Site, context.Files), request);
}

Answer Handle(const RequestContext& context, DailyFormRequest& request) {
  // Text and away mark come from the same stored span, so they are replaced together or both stay
  // as parsed.
  if (auto span = LoadDailyFormSpan(context.Site, context.Files, request)) {
    request.EntryText = std::move(span->Text);
    request.Away = span->Away;
  }
  return WriteDailyForm(context.Site, context.Files, context.Asker, LoadDirectory(context.Site, context.Files), request);
}

Answer Handle(const RequestContext& context, PreferencesViewRequest&) {
  return WritePreferencesPage(context.Site, context.Files, context.Asker,
                              LoadPreferencesChoice(context.Site, context.Asker),
                              LoadDirectory(context.Site, context.Files));
}

Answer Handle(const RequestContext& context, AppointmentChange& request) {
  const auto& [site, files, viewer, today] = context;
  AppointmentChange& action = request;
  // The change is an argument, so it is complete before PageAfter starts, and PageAfter refers to
  // the same action object.
  return PageAfter(site, files, viewer, action, ChangeAppointment(site, files, action), today);
}

Answer Handle(const RequestContext& context, GeneralNoteChange& request) {
  const auto& [site, files, viewer, today] = context;
  GeneralNoteChange& action = request;
  return PageAfter(site, files, viewer, action, ChangeDayNote(site, files, action), today);
}

Answer Handle(const RequestContext& context, TimedNoteChange& request) {
  const auto& [site, files, viewer, today] = context;
  TimedNoteChange& action = request;
  return PageAfter(site, files, viewer, action, ChangeTimedNote(site, files, action), today);
}

Answer Handle(const RequestContext& context, DailyChange& request) {
  const auto& [site, files, viewer, today] = context;
  DailyChange& action = request;
  // ChangeDaily may end only in an answer or a return view: PageAfter throws for a question about
  // a removed entry and for either kind of clash.
  return PageAfter(site, files, viewer, action, ChangeDaily(site, files, action), today);
}

Answer Handle(const RequestContext& context, PreferencesChange& request) {
  const auto& [site, files, viewer, today] = context;
  SaveViewPreferences(site, viewer, request.Users.Text(), request.Groups.Text(), request.Refresh, request.Members);
  // Every answer has a page of its own, so the main page the browser goes to is written
  // anew.
  return WriteMainPage(site, files, viewer, today);
}

Answer Handle(const RequestContext& context, FeedRequest& request) {
  const SiteConfig& site = context.Site;
  const Date& today = context.Today;
  // Like the calendar views: the preferences unless the request names the diaries.
  const RequestedLists& named = request.Lists;
  // The preferences are read only if at least one list is missing; a request naming both, even as
  // empty lists, does not depend on them.
  const ShownLists lists = named.Users && named.Groups
                               ? ShownLists{*named.Users, *named.Groups}
                               : LoadShownLists(site, context.Files, ReadViewPreferences(site, context.Asker), named);
  // Parsing set only the day counts and the entry id; the lists are filled into a copy, so the
  // request stays as it was parsed.
  FeedQuery query = request.Query;
  query.UserIdList = lists.UserIdList;
  query.GroupIdList = lists.GroupIdList;
  const FeedModel feed = LoadFeed(site, context.Files, query, today.Year, today.Month, today.Day);
  // Whatever can change the feed's text has to be among these paths. Otherwise a client that sends
  // only If-Modified-Since would be told 304 although the feed had changed.
  std::vector<std::string> inputs = feed.Folders;
  // Participants files, names and memberships, and the site's settings.
  inputs.insert(inputs.end(), {site.DiaryPath, site.AdminPath, site.IniPath});
  const std::time_t now = std::time(nullptr);
  // An absent header becomes an empty text, which FeedNotModified takes as no condition, so a
  // plain fetch gets the whole calendar.
  const FeedConditions conditions{CgiVariable("HTTP_IF_NONE_MATCH").value_or(""),
                                  CgiVariable("HTTP_IF_MODIFIED_SINCE").value_or("")};
  // The start of today is the lower limit because the range moves on at midnight without any file
  // changing. With files last changed on 3 May and a fetch on 5 May, the time given is the start
  // of 5 May, and a copy dated 4 May is sent anew.
  return FeedAnswer(FeedText(site, feed), conditions, FeedLastModified(inputs, StartOfDay(today), now));
}


Answer Handle(const RequestContext& context, SubscribeRequest& request) {
  return WriteSubscribePage(context.Site, context.Files, context.Asker, LoadSubscribePage(context, request));
}

std::optional<Refusal> LoadFeedAddressChoice(const RequestContext& context, FeedAddressChange& change) {
  const Refusal invalid{Error004, ""};
  // Group 0 means that no group was chosen and skips the check. Any other group must both exist
  // and have a name.
  if (change.Group != 0 && (!GroupExists(context.Site, context.Files, change.Group) ||
                            GetGroupName(context.Site, context.Files, change.Group).empty()))
    return invalid;
  if (change.FromPreferences) {
    const ViewPreferences preferences = ReadViewPreferences(context.Site, context.Asker);
    // Both lists are cleaned and checked before either is stored, so a list that cannot be cleaned
    // leaves the change untouched.
    const auto users = CleanList(preferences.Users.Text()), groups = CleanList(preferences.Groups.Text());
    if (!users || !groups) return invalid;
    // Stored before the test for an empty pair, so after that refusal the change already holds
    // these lists and must not be carried out.
    change.UserIdList = IdList(*users), change.GroupIdList = IdList(*groups);
    // An address that shows nothing is of no use.
    if (*users == "0" && *groups == "0") return invalid;
  }
  return std::nullopt;
}

Answer Handle(const RequestContext& context, FeedAddressChange& request) {
  const auto& [site, files, viewer, today] = context;
  // The diaries the user was viewing, carried along so that the page shown afterwards can still
  // name them. They are separate from the lists of the address itself.
  const SubscribeRequest page{request.ViewingUsers, request.ViewingGroups};
  if (request.Revoke) {
    if (!RevokeFeedAddress(site.AdminPath, viewer.Id, request.AddressId))
      return Answer(Error004, "the user has no feed address " + request.AddressId);
    // Loaded after the revocation, so the list is read from the store as it stands without that
    // address.
    return WriteSubscribePage(site, files, viewer, LoadSubscribePage(context, page));
  }
  FeedAddress address;
  // The owner is the established viewer and is not taken from the request.
  address.User = viewer.Id;
  address.UserIdList = request.UserIdList.Text();
  address.GroupIdList = request.GroupIdList.Text();
  const std::string token = CreateFeedAddress(site.AdminPath, address);
  // The address is created before this load, so the page's list is read from the store after the
  // change. The token reaches the page only through the path built here.
  return SubscribePageShowingNewAddress(site, files, viewer, LoadSubscribePage(context, page), FeedAddressPath(token));
}
