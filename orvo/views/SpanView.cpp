/*
 * Gathers the spans of the shown diaries for a range of days, then lists them day by day as entry
 * rows. LoadShownSpans runs once per view, and its result feeds both AddSpanFiles, which names the
 * files to read ahead, and SpanEntries, which picks one day's spans and reads their texts.
 * SpanDatesText words a span's dates as briefly as they allow.
 */
#include "orvo/views/SpanView.h"

#include <algorithm>

#include "orvo/store/Loading.h"
#include "orvo/store/StoreLayout.h"

std::vector<StoredSpan> LoadShownSpans(const SiteConfig& site, FileCache& files, const IdList& userIdList,
                                       const IdList& groupIdList, const Date& from, const Date& to) {
  std::vector<StoredSpan> spans;
  ForEachShownDiary(site, files, userIdList, groupIdList, [&](int32_t id) {
    for (StoredSpan& span : FindSpans(site, files, id, from, to)) {
      // The first diary's copy wins, and its Owner decides which folder AddSpanFiles takes the
      // text file from.
      const bool known = std::any_of(spans.begin(), spans.end(), [&span](const StoredSpan& other) {
        return other.EntryId.Value == span.EntryId.Value;
      });
      if (!known) spans.push_back(std::move(span));
    }
  });
  return spans;
}

void AddSpanFiles(const SiteConfig& site, const std::vector<StoredSpan>& spans, std::vector<std::string>& paths) {
  for (const StoredSpan& span : spans) {
    paths.push_back(ParticipantFolder(site.DiaryPath, span.Owner) + span.Name);
    paths.push_back(ParticipantsFilePath(site.DiaryPath, span.EntryId.Text));
  }
}

EntryTable SpanEntries(const SiteConfig& site, FileCache& files, const std::vector<StoredSpan>& spans, const Date& day) {
  EntryTable table;
  for (const StoredSpan& span : spans) {
    // Both ends count: a span from the 15th to the 19th is listed on each of those five days.
    if (day < span.First || span.Last < day) continue;
    EntryRow row;
    row.Kind = span.Kind == SpanKind::Away ? EntryKind::Away : EntryKind::AllDay;
    row.EntryId = span.EntryId;
    row.Day = span.First;
    row.Slot = -1;
    row.Duration = span.Days;
    row.Text = SpanText(site, files, span);
    AddEntry(site, files, table, row);
  }
  // Stable, so rows equal in kind, first day and names keep the order of spans.
  std::stable_sort(table.begin(), table.end(), [](const EntryRow& a, const EntryRow& b) {
    if (a.Kind != b.Kind) return a.Kind == EntryKind::Away;
    if (a.Day != b.Day) return a.Day < b.Day;
    return a.SortNames < b.SortNames;
  });
  return table;
}

Date SpanRowLastDay(const EntryRow& row) { return SpanLastDay(row.Day, row.Duration); }

std::string SpanDatesText(const Date& first, const Date& last) {
  const std::string dash = "\xE2\x80\x93";  // en dash
  const std::string lastText = DayText(last) + " " + MonthText(last);
  if (first == last) return lastText;
  // The year is compared before the month: 15 January 2026 to 10 January 2027 would otherwise pass
  // as one month and read "15–10 January".
  if (first.Year != last.Year)
    return DayText(first) + " " + MonthText(first) + " " + YearText(first) + " " + dash + " " + lastText + " " +
           YearText(last);
  if (first.Month != last.Month) return DayText(first) + " " + MonthText(first) + " " + dash + " " + lastText;
  return DayText(first) + dash + lastText;
}
