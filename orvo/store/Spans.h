// Spans: entries of whole days (away, all day). Each participant's copy is one text file
// named by its first day and its length; an away span also marks its days in the
// participant's day files, where the conflict check reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// Away: the participants are busy on those days. All day: an event that leaves them free.
enum class SpanKind { Away, AllDay };

inline constexpr int32_t MaxSpanDays = 366;
// The bit of a day file's byte that says an away span covers the day; the older day flags
// use bits 7 to 4.
inline constexpr uint8_t AwayDayBit = 0x01;
inline constexpr const char* AwaySuffix = ".away";
inline constexpr const char* AllDaySuffix = ".allday";

// "<YYYY>_span_<d>_<days>_<id>.away" or ".allday": the first day's year and layout day index.
std::string SpanFileName(const std::string& yearText, int32_t dayIndex, int32_t days, const std::string& entryIdText,
                         SpanKind kind);
// "<YYYY>_span_": every span that begins in the year.
std::string SpanYearPrefix(const std::string& yearText);

// One participant's copy of a span, as its file name tells.
struct StoredSpan {
  int32_t Owner = 0;
  TextNumber EntryId;
  SpanKind Kind = SpanKind::Away;
  Date First;
  Date Last;
  int32_t Days = 0;
  std::string Name;  // the text file's name in the owner's folder
};

// The span a file name describes; nullopt for any other name or one that names no day.
std::optional<StoredSpan> ParseSpanName(const std::string& name, int32_t owner);

// The last day of a span of days days from first (29 February counted only where it is).
Date SpanLastDay(const Date& first, int32_t days);

// The participant's spans that cover any day from from to to, by first day.
std::vector<StoredSpan> FindSpans(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& from,
                                  const Date& to);
// The participant's copy of the entry that begins on first; nullopt when there is none.
std::optional<StoredSpan> FindSpanAt(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& first,
                                     const std::string& entryIdText);
std::string SpanText(const SiteConfig& site, FileCache& files, const StoredSpan& span);

// Writes the participant's copy: its text file, then (away) the marks of its days.
void WriteSpan(const SiteConfig& site, FileCache& files, int32_t participantId, const StoredSpan& span,
               const std::string& text);
// Removes the participant's copy of the entry that begins on first: the marks no other
// away span of theirs needs, then its text file; then their place in the participants file.
void RemoveSpan(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& first,
                const std::string& entryIdText);

// Whether the participant's day file marks day as away.
bool MarkedAway(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& day);
