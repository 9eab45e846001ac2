// The handler of each typed request: it does what the request asks and gives the page
// the request ends on. Each takes the request's context and its own request.
#pragma once

#include <optional>

#include "orvo/request/Parsed.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"

// What every handler works with besides its own request.
struct RequestContext {
  const SiteConfig& Site;
  FileCache& Files;  // the request's store files
  const Viewer& Asker;
  const Date& Today;
};

Answer Handle(const RequestContext& context, MainPageRequest& request);
Answer Handle(const RequestContext& context, DayViewRequest& request);
Answer Handle(const RequestContext& context, WeekViewRequest& request);
Answer Handle(const RequestContext& context, MonthViewRequest& request);
Answer Handle(const RequestContext& context, SelectViewRequest& request);
Answer Handle(const RequestContext& context, AppointmentFormRequest& request);
Answer Handle(const RequestContext& context, NoteFormRequest& request);
Answer Handle(const RequestContext& context, DailyFormRequest& request);
Answer Handle(const RequestContext& context, PreferencesViewRequest& request);
Answer Handle(const RequestContext& context, AppointmentChange& request);
Answer Handle(const RequestContext& context, GeneralNoteChange& request);
Answer Handle(const RequestContext& context, TimedNoteChange& request);
Answer Handle(const RequestContext& context, DailyChange& request);
Answer Handle(const RequestContext& context, PreferencesChange& request);
Answer Handle(const RequestContext& context, FeedRequest& request);
Answer Handle(const RequestContext& context, SubscribeRequest& request);
// The load step of a new feed address, run before its form token is looked at so that
// what the user sent is refused first: the preference file's lists, or whether the chosen
// group exists. A refusal (error004) when they make no address.
std::optional<Refusal> LoadFeedAddressChoice(const RequestContext& context, FeedAddressChange& change);
// Makes a secret feed address (the page that shows it once) or revokes one.
Answer Handle(const RequestContext& context, FeedAddressChange& request);
