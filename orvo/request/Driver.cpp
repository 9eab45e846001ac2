#include "orvo/request/Driver.h"

#include <ctime>
#include <map>
#include <type_traits>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "orvo/entries/FormTokens.h"
#include "orvo/pages/AlreadySavedPage.h"
#include "orvo/request/ActionParsers.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/request/FeedParser.h"
#include "orvo/request/Handlers.h"
#include "orvo/request/Identity.h"
#include "orvo/request/MissingPage.h"
#include "orvo/request/Origin.h"
#include "orvo/request/Params.h"
#include "orvo/request/SecretFeed.h"
#include "orvo/request/SubscribeParsers.h"
#include "orvo/request/ViewParsers.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

using RequestParser = Parsed<TypedRequest> (*)(const ParseInput&, std::string&);

// A kind's own parser, its typed request held as any request.
template <typename Request, Parsed<Request> (*Parse)(const ParseInput&, std::string&)>
Parsed<TypedRequest> ParseAs(const ParseInput& in, std::string& workingText) {
  Parsed<Request> parsed = Parse(in, workingText);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return std::move(*refusal);
  return TypedRequest(std::move(std::get<Request>(parsed)));
}

Parsed<TypedRequest> ParseMainPage(const ParseInput&, std::string&) { return TypedRequest(MainPageRequest{}); }

struct Route {
  RequestKind Kind;
  RequestParser Parse;
};

// Keyed by the name of the request: the "view" word, or the action's verb and entry type.
const std::map<std::string_view, Route> Routes = {
    {"Main", {RequestKind::Main, ParseMainPage}},
    {"Day", {RequestKind::Day, ParseAs<DayViewRequest, ParseDayView>}},
    {"Week", {RequestKind::Week, ParseAs<WeekViewRequest, ParseWeekView>}},
    {"Month", {RequestKind::Month, ParseAs<MonthViewRequest, ParseMonthView>}},
    {"Edit_View", {RequestKind::Select, ParseAs<SelectViewRequest, ParseSelectView>}},
    {"Add_Appointment", {RequestKind::AddAppointmentForm, ParseAs<AppointmentFormRequest, ParseAppointmentView>}},
    {"Add_Note", {RequestKind::AddNoteForm, ParseAs<NoteFormRequest, ParseNoteView>}},
    {"Add_Daily", {RequestKind::AddDailyForm, ParseAs<DailyFormRequest, ParseDailyView>}},
    {"Edit_Appointment", {RequestKind::EditAppointmentForm, ParseAs<AppointmentFormRequest, ParseAppointmentView>}},
    {"Edit_Note", {RequestKind::EditNoteForm, ParseAs<NoteFormRequest, ParseNoteView>}},
    {"Edit_Daily", {RequestKind::EditDailyForm, ParseAs<DailyFormRequest, ParseDailyView>}},
    {"Edit_Preferences", {RequestKind::Preferences, ParseAs<PreferencesViewRequest, ParsePreferencesView>}},
    {"Feed", {RequestKind::Feed, ParseAs<FeedRequest, ParseFeedView>}},
    {"Add/1", {RequestKind::AddAppointment, ParseAs<AppointmentChange, ParseAppointmentAction>}},
    {"Add/2", {RequestKind::AddTimedNote, ParseAs<TimedNoteChange, ParseTimedNoteAction>}},
    {"Add/3", {RequestKind::AddGeneralNote, ParseAs<GeneralNoteChange, ParseGeneralNoteAction>}},
    {"Add/4", {RequestKind::AddDaily4, ParseAs<DailyChange, ParseDailyAction>}},
    {"Add/5", {RequestKind::AddDaily5, ParseAs<DailyChange, ParseDailyAction>}},
    {"Edit/1", {RequestKind::EditAppointment, ParseAs<AppointmentChange, ParseAppointmentAction>}},
    {"Edit/2", {RequestKind::EditTimedNote, ParseAs<TimedNoteChange, ParseTimedNoteAction>}},
    {"Edit/3", {RequestKind::EditGeneralNote, ParseAs<GeneralNoteChange, ParseGeneralNoteAction>}},
    {"Edit/4", {RequestKind::EditDaily4, ParseAs<DailyChange, ParseDailyAction>}},
    {"Edit/5", {RequestKind::EditDaily5, ParseAs<DailyChange, ParseDailyAction>}},
    {"Delete/1", {RequestKind::DeleteAppointment, ParseAs<AppointmentChange, ParseAppointmentAction>}},
    {"Delete/2", {RequestKind::DeleteTimedNote, ParseAs<TimedNoteChange, ParseTimedNoteAction>}},
    {"Delete/3", {RequestKind::DeleteGeneralNote, ParseAs<GeneralNoteChange, ParseGeneralNoteAction>}},
    {"Delete/4", {RequestKind::DeleteDaily4, ParseAs<DailyChange, ParseDailyAction>}},
    {"Delete/5", {RequestKind::DeleteDaily5, ParseAs<DailyChange, ParseDailyAction>}},
    {"Save_Preferences", {RequestKind::SavePreferences, ParseAs<PreferencesChange, ParsePreferencesAction>}},
    {"Subscribe", {RequestKind::Subscribe, ParseAs<SubscribeRequest, ParseSubscribeView>}},
    {"Create_Feed", {RequestKind::CreateFeedAddress, ParseAs<FeedAddressChange, ParseCreateFeedAddress>}},
    {"Revoke_Feed", {RequestKind::RevokeFeedAddress, ParseAs<FeedAddressChange, ParseRevokeFeedAddress>}},
};

// Whatever the form calls its entry ("Add_Note", "Add_Daily"...), the entry type decides
// what is added, changed or deleted.
const char* VerbOf(const std::string& action) {
  if (action == "Add_Appointment" || action == "Add_Note" || action == "Add_Daily") return "Add";
  if (action == "Edit_Appointment" || action == "Edit_Note" || action == "Edit_Daily") return "Edit";
  if (action == "Delete_Appointment" || action == "Delete_Note" || action == "Delete_Daily") return "Delete";
  return nullptr;
}

std::optional<std::string> NameFromAction(const std::string& action, std::string& workingText) {
  if (action == "Create_Feed" || action == "Revoke_Feed") return action;
  const Parameter entryType = GetParameter("entrytype", workingText);
  if (!entryType.Found) {
    if (action != "Edit_Preferences") return std::nullopt;
    return "Save_Preferences";
  }
  const char* verb = VerbOf(action);
  if (verb == nullptr) return std::nullopt;
  const auto number = TextToInteger(entryType.Value);
  if (!number) return std::nullopt;
  // Only the low 16 bits of the entry type count.
  const uint16_t type = static_cast<uint16_t>(static_cast<uint32_t>(*number) & 0xFFFFu);
  if (type < 1 || type > 5) return std::nullopt;
  return std::string(verb) + "/" + std::to_string(type);
}

const Route* FindRoute(std::string& workingText) {
  std::optional<std::string> name;
  const Parameter view = GetParameter("view", workingText);
  if (view.Found) {
    name = view.Value;
  } else {
    const Parameter action = GetParameter("action", workingText);
    if (action.Found) name = NameFromAction(action.Value, workingText);
  }
  if (!name) return nullptr;
  // A view word may not name an action.
  const auto found = Routes.find(*name);
  if (found == Routes.end() || (view.Found && ChangesStore(found->second.Kind)))
    return nullptr;
  return &found->second;
}

void WriteErrorCode(FileCache& files, const std::string& diaryPath, const std::string& message) {
  // Without a diary folder the report would land in whatever folder orvo runs in.
  if (diaryPath.empty()) return;
  try {
    files.WriteFileAtomic(diaryPath + "errorcode.txt", "In ORVO.EXE\r\nError: " + message + "\r\n");
  } catch (...) {
    // The report is lost, but the request still ends with the exception page.
  }
}

std::string IdentityFailureCause(bool requireLogin) {
  const auto login = CgiVariable("REMOTE_USER");
  if (login && !login->empty())
    return "the web server's login \"" + *login + "\" is no diary user, or the request names another user";
  if (requireLogin) return "the request has no web server login, and orvo.ini requires one";
  return "the request names no diary user (userid or logon)";
}

Answer HandleRequest(const SiteConfig& site, FileCache& files, const Viewer& viewer, TypedRequest& request,
                     const Date& today) {
  const RequestContext context{site, files, viewer, today};
  return std::visit([&](auto& typed) { return Handle(context, typed); }, request);
}

// The view that shows an entry an action saved: its day, for its participants.
template <typename Change>
std::string EntryViewOf(const Viewer& viewer, const Change& change) {
  const bool deleted = change.Verb() == EntryVerb::Delete;
  return "view=Day&userid=" + viewer.IdText + "&day=" + change.Date.DayText + "&month=" +
         MonthText(change.Date.Value) + "&year=" + change.Date.YearText +
         "&useridlist=" + (deleted ? change.UserIdListView : change.UserIdList).Text() +
         "&groupidlist=" + (deleted ? change.GroupIdListView : change.GroupIdList).Text();
}

// What a use of a form token records about the action it ran.
TokenUse UseOf(const Viewer& viewer, const TypedRequest& request) {
  TokenUse use;
  std::visit(
      [&](const auto& typed) {
        using Type = std::decay_t<decltype(typed)>;
        if constexpr (std::is_base_of_v<AppointmentChange, Type> || std::is_same_v<Type, TimedNoteChange> ||
                      std::is_same_v<Type, GeneralNoteChange>)
          use.EntryView = EntryViewOf(viewer, typed);
        if constexpr (std::is_same_v<Type, AppointmentChange>) {
          if (!typed.StoredNotes.Empty())
            use.ClashNotes = NumberText(typed.StoredNotes.First) + "-" + NumberText(typed.StoredNotes.Last);
        }
      },
      request);
  return use;
}

// Notes a clashing add left may be replaced only by the user whose add stored them: the
// ids come from the request, so they must be ones that user's own add recorded.
bool ReplacesForeignNotes(const std::string& folder, const TypedRequest& request) {
  const auto* add = std::get_if<AppointmentChange>(&request);
  if (add == nullptr || add->ReplacedNotes.Empty()) return false;
  return !ClashNotesRecorded(folder,
                             NumberText(add->ReplacedNotes.First) + "-" + NumberText(add->ReplacedNotes.Last));
}

Answer TokenRefusalPage(TokenRefusal refusal) {
  switch (refusal) {
    case TokenRefusal::Missing: return Answer(Error011, "the form carried no form token");
    case TokenRefusal::NotIssued: return Answer(Error012, "the form token was not issued to this user");
    case TokenRefusal::Expired: return Answer(Error013, "the form token has expired");
  }
  return Answer(Error011);
}

// An action runs only with a form token issued to the user. Sent again with the same
// content it leads where it first led; with other content it says that nothing new was saved.
Answer RunFormAction(const SiteConfig& site, FileCache& files, const Viewer& viewer, RequestKind kind,
                     TypedRequest& request, const Date& today, const std::string& requestText) {
  std::string text = requestText;
  const Parameter token = GetParameter("formtoken", text);
  const std::string folder = site.DiaryPath + viewer.IdText + "/";
  if (const auto refusal = CheckFormToken(folder, token.Value, std::time(nullptr))) return TokenRefusalPage(*refusal);
  if (ReplacesForeignNotes(folder, request))
    return Answer(Error004, "the clash notes to replace were not stored by this user's add");
  const FormSubmission submission{token.Value, FormTokenDigest(requestText), kind == RequestKind::SavePreferences};
  const TokenRun run = RunWithFormToken(files, folder, "/diary/" + viewer.IdText + "/", submission,
                                        std::time(nullptr), [&](TokenUse& use) {
                                          Answer answer = HandleRequest(site, files, viewer, request, today);
                                          use = UseOf(viewer, request);
                                          return answer;
                                        });
  switch (run.Result) {
    case TokenRun::Outcome::Ran: return run.Ran;
    case TokenRun::Outcome::Repeated: return Answer(run.First.Location);
    case TokenRun::Outcome::UsedByOther: return WriteAlreadySavedPage(site, files, viewer, run.First.EntryView);
    case TokenRun::Outcome::Refused: return TokenRefusalPage(run.Refusal);
  }
  return run.Ran;
}

// The status of the error the web server hands to orvo as its error handler ("" when
// orvo was asked directly).
std::string HandledErrorStatus() {
  const std::string status = CgiVariable("REDIRECT_STATUS").value_or("");
  return status == "200" ? "" : status;
}

std::string MissingAddress() {
  const std::string uri = CgiVariable("REQUEST_URI").value_or("");
  return uri.empty() ? CgiVariable("REDIRECT_URL").value_or("") : uri;
}

// The web server's own refusal, kept as it was (its 404 handler also hears of a 403).
Answer ErrorStatus(const std::string& status) {
  const std::string line = status == "404" ? "404 Not Found" : status == "403" ? "403 Forbidden" : status;
  return DirectAnswer({"Status: " + line, "Content-Type: text/plain; charset=utf-8"}, line + "\n");
}

Answer ParseAndHandle(const SiteConfig& site, FileCache& files, const Date& today) {
  if (RequestBodyTooLarge()) return Answer(Error010);
  std::string requestText;
  if (const std::string status = HandledErrorStatus(); !status.empty()) {
    // A page cleaned away or bookmarked long ago: the current view of its kind.
    const auto request = status == "404" ? MissingPageRequest(MissingAddress()) : std::nullopt;
    if (!request) return ErrorStatus(status);
    requestText = *request;
  } else if (const auto pathInfo = CgiVariable("PATH_INFO"); pathInfo && !pathInfo->empty()) {
    // A secret feed address: no login, the address itself is the key.
    return AnswerSecretFeed(site, files, *pathInfo, today);
  } else {
    requestText = ReadRequestText();
  }
  std::string workingText = requestText;
  const std::optional<Viewer> viewer = EstablishIdentity(site, files, workingText);
  if (!viewer) return Answer(Error002, IdentityFailureCause(site.RequireLogin));
  const Route* route = FindRoute(workingText);
  if (route == nullptr) return Answer(Error001);
  if (!BoundIdLists(workingText))
    return Answer(Error004, "an id list names more than " + NumberText(MaxListItems) + " diaries");
  // Actions change the diary: only the diary's own pages may ask for them. The feed gives
  // its texts away: no page of another site may fetch it.
  const bool changes = ChangesStore(route->Kind);
  if (changes && !RequestFromOwnPages()) return Answer(Error009, "an action sent from another site or host");
  if (route->Kind == RequestKind::Feed && RequestFromAnotherSite()) return Answer(Error009);
  // Feed addresses are new, so no old link or bookmark makes or revokes one by GET; and
  // only the diary's own pages may make or revoke one.
  const bool addressAction =
      route->Kind == RequestKind::CreateFeedAddress || route->Kind == RequestKind::RevokeFeedAddress;
  if (addressAction && !RequestFromOwnPages()) return Answer(Error009, "a feed address action sent from another site or host");
  if (addressAction && CgiVariable("REQUEST_METHOD").value_or("POST") != "POST")
    return Answer(Error009, "a feed address is made or revoked only by the subscribe page's forms (POST)");
  // A calendar program keeps fetching the feed with what it was given once: a user
  // hidden or removed since gets it no more.
  if (route->Kind == RequestKind::Feed && StandingOfUser(site, files, viewer->Id) != UserStanding::Shown)
    return Answer(Error002, "the user " + viewer->IdText + " is hidden or removed");
  Parsed<TypedRequest> parsed = route->Parse({site, *viewer, today, route->Kind, requestText}, workingText);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return Answer(refusal->Page, refusal->Cause);
  TypedRequest& request = std::get<TypedRequest>(parsed);
  if (auto* address = std::get_if<FeedAddressChange>(&request)) {
    if (const auto refusal = LoadFeedAddressChoice({site, files, *viewer, today}, *address))
      return Answer(refusal->Page, refusal->Cause);
  }
  if (!changes) return HandleRequest(site, files, *viewer, request, today);
  return RunFormAction(site, files, *viewer, route->Kind, request, today, requestText);
}

}  // namespace

RequestKind DecideRequestKind(std::string& workingText) {
  const Route* route = FindRoute(workingText);
  return route == nullptr ? RequestKind::None : route->Kind;
}

std::string SiteIniPath() {
  const std::string path = CgiVariable("ORVO_INI").value_or("");
  return path.empty() ? "/etc/orvo.ini" : path;
}

Answer AppException(const SiteConfig& site, FileCache& files, const std::string& message) {
  WriteErrorCode(files, site.DiaryPath, message);
  return Answer(ExceptionPage, message);
}

Answer AnswerRequest(const SiteConfig& site, FileCache& files, const Date& today) {
  Answer answer;
  try {
    answer = ParseAndHandle(site, files, today);
  } catch (const MalformedRequest& error) {
    // What the user sent, not a failure of the diary: no report replaces the last one.
    answer = Answer(Error004, error.what());
  } catch (const DiskFullError& error) {
    // Whatever the request did is taken back; the answer is a page that needs no writing.
    WriteErrorCode(files, site.DiaryPath, error.what());
    answer = Answer(DiskFullPage, error.what());
  } catch (const std::exception& error) {
    answer = AppException(site, files, error.what());
  } catch (...) {
    answer = AppException(site, files, "Unknown failure");
  }
  return answer;
}
