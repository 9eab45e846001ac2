// The handler of each typed request: it does what the request asks and gives the page
// the request ends on. Each takes the site, who is asking, its own request and today.
#pragma once

#include "orvo/request/Parsed.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"

Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, MainPageRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, DayViewRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, WeekViewRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, MonthViewRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, SelectViewRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, AppointmentFormRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, NoteFormRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, DailyFormRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, PreferencesViewRequest& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, AppointmentChange& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, GeneralNoteChange& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, TimedNoteChange& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, DailyChange& request, const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, PreferencesChange& request,
              const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, FeedQuery& request, const Date& today);
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, SubscribeRequest& request,
              const Date& today);
// Makes a secret feed address (the page that shows it once) or revokes one.
Answer Handle(const SiteConfig& site, FileCache& files, const Viewer& viewer, FeedAddressChange& request,
              const Date& today);

