// What a parser gives: its own typed request, or the error page the request ends on.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "orvo/calendar/Kinds.h"
#include "orvo/entries/Changes.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"
#include "orvo/calendar/Dates.h"
#include "orvo/views/FeedView.h"

// A request refused before anything is done: the error page (ErrorPages.h) and why.
struct Refusal {
  std::string Page;
  std::string Cause;
};

template <typename Request>
using Parsed = std::variant<Request, Refusal>;

// What every parser reads besides the request's parameters: values only, no file, so
// that parsing reads nothing (the load step after it does).
struct ParseInput {
  const SiteConfig& Site;  // the site's settings
  const Viewer& Asker;
  const Date& Today;  // what "Current" in a date means
  RequestKind Kind;       // the request kind decided from "view", "action" and "entrytype"
  const std::string& RequestText;  // the request as received, for a page that repeats it
};

struct MainPageRequest {};

// Any one request, as its parser gave it.
using TypedRequest = std::variant<MainPageRequest, DayViewRequest, WeekViewRequest, MonthViewRequest,
                                  SelectViewRequest, AppointmentFormRequest, NoteFormRequest, DailyFormRequest,
                                  PreferencesViewRequest, AppointmentChange, GeneralNoteChange, TimedNoteChange,
                                  DailyChange, PreferencesChange, FeedRequest, SubscribeRequest,
                                  FeedAddressChange>;
