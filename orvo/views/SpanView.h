// The spans a view shows: loaded once for the view's days, then listed per day.
#pragma once

#include <string>
#include <vector>

#include "base/IdList.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/EntryLists.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Spans.h"

// Every copy of a span in the shown diaries that covers a day from from to to; an entry
// that several shown diaries share is kept once.
std::vector<StoredSpan> LoadShownSpans(const SiteConfig& site, FileCache& files, const IdList& userIdList,
                                       const IdList& groupIdList, const Date& from, const Date& to);
// Adds the text and participants files of the spans to paths, for one batch read.
void AddSpanFiles(const SiteConfig& site, const std::vector<StoredSpan>& spans, std::vector<std::string>& paths);
// The spans that cover day, with participants and texts: away first, then by first day.
// An entry row of a span has its first day in Day and its length in days in Duration.
EntryTable SpanEntries(const SiteConfig& site, FileCache& files, const std::vector<StoredSpan>& spans, const Date& day);
// The last day of a span's entry row.
Date SpanRowLastDay(const EntryRow& row);
// "15–19 December", "30 December 2026 – 2 January 2027", "15 December" (page text not escaped).
std::string SpanDatesText(const Date& first, const Date& last);
