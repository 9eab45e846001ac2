#include "orvo/request/Driver.h"

#include <array>

#include "orvo/pages/DailyFormPage.h"
#include "orvo/entries/EntryAdd.h"
#include "orvo/pages/AppointmentFormPage.h"
#include "orvo/entries/FormTokens.h"
#include "orvo/pages/NoteFormPage.h"
#include "orvo/pages/MainPage.h"
#include "orvo/pages/PreferencesPage.h"
#include "orvo/pages/SelectPage.h"
#include "orvo/request/ActionParsers.h"
#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"
#include "orvo/request/FeedParser.h"
#include "orvo/request/Identity.h"
#include "orvo/request/Origin.h"
#include "orvo/request/Params.h"
#include "orvo/request/ViewParsers.h"
#include "orvo/store/FileOps.h"
#include "orvo/pages/DayPage.h"
#include "orvo/store/EntryLists.h"
#include "orvo/pages/WeekPage.h"
#include "orvo/pages/MonthPage.h"

namespace {

using ParserFunction = bool (*)(const SiteConfig&, std::string&);
using HandlerFunction = void (*)(const SiteConfig&);

struct KindEntry {
  ParserFunction Parser;    // none for the main page
  HandlerFunction Handler;  // the page or action of the kind
};

// Indexed by RequestKind 0..28.
const std::array<KindEntry, 29> KindTable = {{
    {nullptr, RenderMainPage},                          // 0
    {ParseDayView, RenderDayPage},                      // 1
    {ParseWeekView, RenderWeekPage},                    // 2
    {ParseMonthView, RenderMonthPage},                  // 3
    {ParseSelectView, RenderSelectPage},                // 4
    {ParseAppointmentView, RenderAppointmentForm},      // 5
    {ParseNoteView, RenderNoteForm},                    // 6
    {ParseDailyView, RenderDailyForm},                  // 7
    {ParseAppointmentView, RenderAppointmentForm},      // 8
    {ParseNoteView, RenderNoteForm},                    // 9
    {ParseDailyView, RenderDailyForm},                  // 10
    {ParsePreferencesView, RenderPreferencesPage},      // 11
    {ParseAppointmentAction, AppointmentAction},        // 12
    {ParseGeneralNoteAction, GeneralNoteAction},        // 13
    {ParseTimedNoteAction, TimedNoteAction},            // 14
    {ParseDailyAction, DailyAction},                    // 15
    {ParseDailyAction, DailyAction},                    // 16
    {ParseAppointmentAction, AppointmentAction},        // 17
    {ParseGeneralNoteAction, GeneralNoteAction},        // 18
    {ParseTimedNoteAction, TimedNoteAction},            // 19
    {ParseDailyAction, DailyAction},                    // 20
    {ParseDailyAction, DailyAction},                    // 21
    {ParseAppointmentAction, AppointmentAction},        // 22
    {ParseGeneralNoteAction, GeneralNoteAction},        // 23
    {ParseTimedNoteAction, TimedNoteAction},            // 24
    {ParseDailyAction, DailyAction},                    // 25
    {ParseDailyAction, DailyAction},                    // 26
    {ParsePreferencesAction, SavePreferences},          // 27
    {ParseFeedView, FeedRequest},                       // 28
}};

struct ViewWord {
  const char* Word;
  int32_t Kind;
};

const ViewWord ViewWords[] = {
    {"Main", KindMain},
    {"Month", KindMonth},
    {"Week", KindWeek},
    {"Day", KindDay},
    {"Add_Appointment", KindAddAppointmentForm},
    {"Add_Note", KindAddNoteForm},
    {"Add_Daily", KindAddDailyForm},
    {"Edit_Appointment", KindEditAppointmentForm},
    {"Edit_Note", KindEditNoteForm},
    {"Edit_Daily", KindEditDailyForm},
    {"Edit_View", KindSelect},
    {"Edit_Preferences", KindPreferences},
    {"Feed", KindFeed},
};

enum class Verb { None, Add, Edit, Delete };

Verb VerbOf(const std::string& action) {
  if (action == "Add_Appointment" || action == "Add_Note" || action == "Add_Daily") return Verb::Add;
  if (action == "Edit_Appointment" || action == "Edit_Note" || action == "Edit_Daily") return Verb::Edit;
  if (action == "Delete_Appointment" || action == "Delete_Note" || action == "Delete_Daily") return Verb::Delete;
  return Verb::None;
}

// Kinds by verb and entry type 1..5.
constexpr int32_t AddKinds[6] = {0, 12, 14, 13, 15, 16};
constexpr int32_t EditKinds[6] = {0, 17, 19, 18, 20, 21};
constexpr int32_t DeleteKinds[6] = {0, 22, 24, 23, 25, 26};

bool DecideFromView(const std::string& view) {
  for (const ViewWord& word : ViewWords) {
    if (view == word.Word) {
      VavData.RequestKind = word.Kind;
      return true;
    }
  }
  return false;
}

bool DecideFromAction(const std::string& action, std::string& workingText) {
  const Parameter entryType = GetParameter("entrytype", workingText);
  if (!entryType.Found) {
    if (action != "Edit_Preferences") return false;
    VavData.RequestKind = KindSavePreferences;
    return true;
  }
  const Verb verb = VerbOf(action);
  if (verb == Verb::None) return false;
  const auto number = TextToInteger(entryType.Value);
  if (!number) return false;
  const uint16_t type = static_cast<uint16_t>(static_cast<uint32_t>(*number) & 0xFFFFu);
  if (type < 1 || type > 5) return false;
  const int32_t* kinds = verb == Verb::Add ? AddKinds : verb == Verb::Edit ? EditKinds : DeleteKinds;
  VavData.RequestKind = kinds[type];
  return true;
}

void WriteErrorCode(const std::string& diaryPath, const std::string& message) {
  // Without a diary folder the report would land in whatever folder orvo runs in.
  if (diaryPath.empty()) return;
  try {
    WriteFileAtomic(diaryPath + "errorcode.txt", "In ORVO.EXE\r\nError: " + message + "\r\n");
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

// An add sent with the one-time token of its form runs once per token.
void RunHandler(const SiteConfig& site) {
  const HandlerFunction handler = KindTable[static_cast<size_t>(VavData.RequestKind)].Handler;
  if (!IsAddKind(VavData.RequestKind)) return handler(site);
  std::string text = RequestText;
  const Parameter token = GetParameter("formtoken", text);
  if (!token.Found || token.Value.empty()) return handler(site);
  if (!IsFormToken(token.Value)) return SetAnswer(Error004);
  RunOncePerFormToken(site.DiaryPath + VavData.UserIdText + "/", "/diary/" + VavData.UserIdText + "/", token.Value,
                      [&] { handler(site); });
}

}  // namespace

bool DecideRequestKind(std::string& workingText) {
  const Parameter view = GetParameter("view", workingText);
  if (view.Found) return DecideFromView(view.Value);
  const Parameter action = GetParameter("action", workingText);
  if (!action.Found) return false;
  return DecideFromAction(action.Value, workingText);
}

bool ParseRequest(const SiteConfig& site) {
  if (RequestBodyTooLarge()) {
    SetAnswer(Error010);
    return false;
  }
  RequestText = ReadRequestText();
  WorkingText = RequestText;
  if (!EstablishIdentity(site, WorkingText)) {
    SetAnswer(Error002, IdentityFailureCause(site.RequireLogin));
    return false;
  }
  if (!DecideRequestKind(WorkingText)) {
    SetAnswer(Error001);
    return false;
  }
  // Actions change the diary: only the diary's own pages may ask for them.
  if (VavData.RequestKind >= KindAddAppointment && RequestFromAnotherSite()) {
    SetAnswer(Error009);
    return false;
  }
  const KindEntry& entry = KindTable[static_cast<size_t>(VavData.RequestKind)];
  if (entry.Parser == nullptr) return true;
  return entry.Parser(site, WorkingText);
}

std::string SiteIniPath() {
  const std::string path = CgiVariable("ORVO_INI").value_or("");
  return path.empty() ? "/etc/orvo.ini" : path;
}

void AppException(const SiteConfig& site, const std::string& message) {
  WriteErrorCode(site.DiaryPath, message);
  SetAnswer(ExceptionPage, message);
}

void RunRequest(const SiteConfig& site) {
  try {
    BeginRequest();
    if (ParseRequest(site)) RunHandler(site);
    CleanUpRequest();
  } catch (const std::exception& error) {
    AppException(site, error.what());
  } catch (...) {
    AppException(site, "Unknown failure");
  }
}
