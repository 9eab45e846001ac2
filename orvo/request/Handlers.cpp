#include "orvo/request/Handlers.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "base/Errors.h"
#include "orvo/entries/EntryChanges.h"
#include "orvo/pages/AppointmentFormPage.h"
#include "orvo/pages/ConflictPage.h"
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
#include "orvo/request/Context.h"
#include "orvo/request/Identity.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/views/FeedView.h"
#include "orvo/pages/FeedPage.h"

namespace {

// The pages that do not take their request yet read it from the shared record: the
// request moves there and the handler works on it in place.
template <typename Request>
Request& Share(std::unique_ptr<Request>& slot, Request& request) {
  slot = std::make_unique<Request>(std::move(request));
  return *slot;
}

template <typename Render>
Answer PageAnswerOf(Render render) {
  render();
  return TakePageAnswer();
}

// The page an entry action ends on. Only a stored entry can be asked about and only an
// appointment can clash.
template <typename Action>
Answer PageAfter(const SiteConfig& site, const Viewer& viewer, const Action& action, ActionEnd end) {
  if (auto* answer = std::get_if<Answer>(&end)) return *answer;
  if (std::holds_alternative<AskAboutRemoved>(end)) {
    if constexpr (std::is_same_v<Action, DailyChange>)
      throw DiaryError("delete query page after a daily entry action");
    else
      return WriteDeleteQueryPage(site, viewer, action);
  }
  if (auto* clash = std::get_if<ShowClash>(&end)) {
    if constexpr (std::is_same_v<Action, AppointmentChange>)
      return WriteConflictPage(site, viewer, action, clash->List);
    else
      throw DiaryError("conflict page after an action on no appointment");
  }
  const ReturnToView& view = std::get<ReturnToView>(end);
  const int32_t refresh = ReadViewPreferences(site, viewer).Refresh;
  if (view.Day) {
    ReturnDayViewData =
        std::make_unique<DayViewRequest>(BuildDayView(site, view.Date, view.UserIdList, view.GroupIdList, refresh));
    return PageAnswerOf([&] { RenderDayPage(site); });
  }
  ReturnWeekViewData =
      std::make_unique<WeekViewRequest>(BuildWeekView(site, view.Date, view.UserIdList, view.GroupIdList, refresh));
  return PageAnswerOf([&] { RenderWeekPage(site); });
}

}  // namespace

Answer Handle(const SiteConfig& site, const Viewer& viewer, MainPageRequest&, const TextDate&) {
  return WriteMainPage(site, viewer);
}

Answer Handle(const SiteConfig& site, const Viewer&, DayViewRequest& request, const TextDate&) {
  Share(VavData.DayViewData, request);
  return PageAnswerOf([&] { RenderDayPage(site); });
}

Answer Handle(const SiteConfig& site, const Viewer&, WeekViewRequest& request, const TextDate&) {
  Share(VavData.WeekViewData, request);
  return PageAnswerOf([&] { RenderWeekPage(site); });
}

Answer Handle(const SiteConfig& site, const Viewer&, MonthViewRequest& request, const TextDate&) {
  Share(VavData.MonthViewData, request);
  return PageAnswerOf([&] { RenderMonthPage(site); });
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, SelectViewRequest& request, const TextDate&) {
  return WriteSelectPage(site, viewer, request);
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, AppointmentFormRequest& request, const TextDate&) {
  return WriteAppointmentForm(site, viewer, request);
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, NoteFormRequest& request, const TextDate&) {
  return WriteNoteForm(site, viewer, request);
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, DailyFormRequest& request, const TextDate&) {
  return WriteDailyForm(site, viewer, request);
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, PreferencesViewRequest& request, const TextDate&) {
  return WritePreferencesPage(site, viewer, request);
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, AppointmentChange& request, const TextDate&) {
  AppointmentChange& action = Share(VavData.AppointmentActionData, request);
  return PageAfter(site, viewer, action, ChangeAppointment(site, action));
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, GeneralNoteChange& request, const TextDate&) {
  GeneralNoteChange& action = Share(VavData.GeneralNoteActionData, request);
  return PageAfter(site, viewer, action, ChangeDayNote(site, action));
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, TimedNoteChange& request, const TextDate&) {
  TimedNoteChange& action = Share(VavData.TimedNoteActionData, request);
  return PageAfter(site, viewer, action, ChangeTimedNote(site, action));
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, DailyChange& request, const TextDate&) {
  DailyChange& action = Share(VavData.DailyActionData, request);
  return PageAfter(site, viewer, action, ChangeDaily(action));
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, PreferencesChange& request, const TextDate&) {
  return SavePreferences(site, viewer, request);
}

Answer Handle(const SiteConfig& site, const Viewer& viewer, FeedQuery& request, const TextDate& today) {
  const FeedModel feed = LoadFeed(site, request, today.Year.Value, today.Month.Value, today.Day.Value);
  return Answer(WriteFeedPage(site, viewer, request, feed));
}

void ShareWithPages(int32_t kind, const Viewer& viewer) {
  VavData.RequestKind = kind;
  VavData.UserIdText = viewer.IdText;
  VavData.UserId = viewer.Id;
  VavData.UserName = viewer.Name;
  VavData.FormMethod = viewer.FormMethod;
}

void ForgetSharedRequest() {
  VavData = RequestRecord{};
  ReturnDayViewData.reset();
  ReturnWeekViewData.reset();
  TakePageAnswer();
}
