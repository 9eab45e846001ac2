/*
 * Keeps a participant's whole-day entries as text files whose names carry first day, length, entry
 * id and kind, so finding a span means listing names and parsing them. Writing puts the text file
 * down before it sets the away bits, and removal clears the bits before it deletes the text file.
 * Both gather the day files in a map with one buffer per year, because a span can cross New Year.
 * MarkedAway looks only at the bits, so it depends on that order being kept.
 */
#include "orvo/store/Spans.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/Errors.h"
#include "base/Numbers.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Writing.h"

namespace {

// The underscores at both ends belong to the word: the year stands directly before it and the day
// index directly after it.
constexpr std::string_view SpanWord = "_span_";

const char* SuffixOf(SpanKind kind) { return kind == SpanKind::Away ? AwaySuffix : AllDaySuffix; }

// The numbers between "_" of "<d>_<days>_<id>"; nullopt unless there are exactly three.
std::optional<std::array<int32_t, 3>> ThreeNumbers(const std::string& text) {
  std::array<int32_t, 3> numbers{};
  size_t from = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // In "45_3_12" the first two fields end at the underscores at 2 and 4, the last at the end of
    // the text. With "45_3" the second search finds no underscore and the text is refused.
    const size_t end = i + 1 < numbers.size() ? text.find('_', from) : text.size();
    if (end == std::string::npos) return std::nullopt;
    const auto number = TextToInteger(text.substr(from, end - from));
    if (!number) return std::nullopt;
    numbers[i] = *number;
    from = end + 1;
  }
  return numbers;
}

// The day files of the years a span touches, read once, changed in memory, written back.
using DayBuffers = std::map<int32_t, std::string>;

// The reference points into the map, whose elements stay where they are when another year is
// added, so callers may change the bytes through it.
std::string& DayBufferOf(const SiteConfig& site, FileCache& files, int32_t participantId, DayBuffers& buffers,
                         int32_t year) {
  auto found = buffers.find(year);
  if (found != buffers.end()) return found->second;
  EnsureYearFiles(site, files, participantId, year);
  std::string bytes = files.ReadBinaryFile(DayFilePath(site.DiaryPath, participantId, NumberText(year))).value_or("");
  // A missing or short day file is filled up with zero bytes, which are days without a mark.
  bytes.resize(static_cast<size_t>(DayFileSize), '\0');
  return buffers[year] = std::move(bytes);
}

// Calls visit(year, day index) for every day of the span.
template <typename Visit>
void ForEachSpanDay(const StoredSpan& span, Visit visit) {
  // The year goes along with the index because the steps can cross New Year: three days from 30
  // December 2024 visit 2024 twice and 2025 once.
  Date day = span.First;
  for (int32_t i = 0; i < span.Days; ++i, StepForward(day, 1)) visit(day.Year, *LayoutDayIndex(day.Month, day.Day));
}

void WriteDayBuffers(const SiteConfig& site, FileCache& files, int32_t participantId, const DayBuffers& buffers) {
  for (const auto& [year, bytes] : buffers)
    files.WriteFileAtomic(DayFilePath(site.DiaryPath, participantId, NumberText(year)), bytes, WriteStep::Marks);
}

}  // namespace

std::string SpanFileName(const std::string& yearText, int32_t dayIndex, int32_t days, const std::string& entryIdText,
                         SpanKind kind) {
  return yearText + std::string(SpanWord) + std::to_string(dayIndex) + "_" + std::to_string(days) + "_" +
         entryIdText + SuffixOf(kind);
}

std::string SpanYearPrefix(const std::string& yearText) { return yearText + std::string(SpanWord); }

std::optional<StoredSpan> ParseSpanName(const std::string& name, int32_t owner) {
  StoredSpan span;
  span.Owner = owner;
  std::string rest;
  if (name.ends_with(AwaySuffix)) {
    span.Kind = SpanKind::Away;
    rest = name.substr(0, name.size() - std::string_view(AwaySuffix).size());
  } else if (name.ends_with(AllDaySuffix)) {
    span.Kind = SpanKind::AllDay;
    rest = name.substr(0, name.size() - std::string_view(AllDaySuffix).size());
  } else {
    return std::nullopt;
  }
  const size_t word = rest.find(SpanWord);
  // In "2024_span_45_3_12" the word is found at 4 and the numbers begin at 10; a word at 0 would
  // mean that the name has no year.
  if (word == std::string::npos || word == 0) return std::nullopt;
  const auto year = TextToInteger(rest.substr(0, word));
  const auto numbers = ThreeNumbers(rest.substr(word + SpanWord.size()));
  if (!year || *year < 1 || *year > 9999 || !numbers) return std::nullopt;
  const auto [dayIndex, days, entryId] = *numbers;
  const auto first = DateOfLayoutDay(*year, dayIndex);
  // The limit on days also carries FindSpans, which looks back one year and would miss longer
  // spans.
  if (!first || days < 1 || days > MaxSpanDays || entryId < 1) return std::nullopt;
  span.First = *first;
  span.Days = days;
  span.Last = SpanLastDay(*first, days);
  // The id's text is rebuilt from the number, so FindSpanAt compares the form NumberText gives,
  // and callers must pass the id in that form.
  span.EntryId = {NumberText(entryId), entryId};
  span.Name = name;
  return span;
}

Date SpanLastDay(const Date& first, int32_t days) {
  Date last = first;
  // The first day counts: a span of 1 day ends where it begins, and 3 days from 30 December end on
  // 1 January.
  StepForward(last, days - 1);
  return last;
}

std::vector<StoredSpan> FindSpans(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& from,
                                  const Date& to) {
  std::vector<StoredSpan> spans;
  const std::string folder = ParticipantFolder(site.DiaryPath, participantId);
  // A span lasts at most MaxSpanDays: it began this year or the one before.
  for (int32_t year = from.Year - 1; year <= to.Year; ++year) {
    if (year < 1) continue;
    const std::string prefix = SpanYearPrefix(NumberText(year));
    for (const char* suffix : {AwaySuffix, AllDaySuffix}) {
      for (const std::string& name : files.NamesMatching(folder, prefix, suffix)) {
        const auto span = ParseSpanName(name, participantId);
        // Two ranges overlap when each begins no later than the other ends. A span from 30
        // December to 1 January is so found for 1 January alone, through the names of the year
        // before.
        if (span && span->First <= to && span->Last >= from) spans.push_back(*span);
      }
    }
  }
  // Spans with the same first day keep the order of the search, away before all day.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const StoredSpan& a, const StoredSpan& b) { return a.First < b.First; });
  return spans;
}

std::optional<StoredSpan> FindSpanAt(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& first,
                                     const std::string& entryIdText) {
  const auto dayIndex = LayoutDayIndex(first.Month, first.Day);
  if (!dayIndex || first.Year < 1) return std::nullopt;
  const std::string folder = ParticipantFolder(site.DiaryPath, participantId);
  if (!FolderExists(folder)) return std::nullopt;
  // The closing underscore keeps day index 4 from matching the names of day index 45.
  const std::string prefix = SpanYearPrefix(NumberText(first.Year)) + std::to_string(*dayIndex) + "_";
  for (const char* suffix : {AwaySuffix, AllDaySuffix}) {
    for (const std::string& name : files.NamesMatching(folder, prefix, suffix)) {
      const auto span = ParseSpanName(name, participantId);
      if (span && span->EntryId.Text == entryIdText) return span;
    }
  }
  return std::nullopt;
}

std::string SpanText(const SiteConfig& site, FileCache& files, const StoredSpan& span) {
  return files.ReadJoinedText(ParticipantFolder(site.DiaryPath, span.Owner) + span.Name).value_or("");
}

void WriteSpan(const SiteConfig& site, FileCache& files, int32_t participantId, const StoredSpan& span,
               const std::string& text) {
  const auto dayIndex = LayoutDayIndex(span.First.Month, span.First.Day);
  // Checked before the first write, so a refused span leaves nothing behind. The span's Owner,
  // Last and Name are not used: participantId picks the folder and the name is built afresh.
  if (!dayIndex || span.Days < 1 || span.Days > MaxSpanDays) throw DiaryError("Span out of range");
  const std::string name = SpanFileName(NumberText(span.First.Year), *dayIndex, span.Days, span.EntryId.Text, span.Kind);
  // The text before the marks: an interruption leaves at most a span that is shown but not counted.
  files.WriteFileAtomic(ParticipantFolder(site.DiaryPath, participantId) + name, text, WriteStep::Texts);
  DayBuffers buffers;
  // Every year it touches gets its files, as for an appointment.
  ForEachSpanDay(span, [&](int32_t year, int32_t index) {
    // Called for an all-day span too, because it makes the year's files exist; the buffers of such
    // a span are then dropped unwritten.
    std::string& bytes = DayBufferOf(site, files, participantId, buffers, year);
    if (span.Kind == SpanKind::Away) bytes[static_cast<size_t>(index)] |= static_cast<char>(AwayDayBit);
  });
  if (span.Kind == SpanKind::Away) WriteDayBuffers(site, files, participantId, buffers);
}

void RemoveSpan(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& first,
                const std::string& entryIdText) {
  if (const auto span = FindSpanAt(site, files, participantId, first, entryIdText)) {
    if (span->Kind == SpanKind::Away) {
      // A day stays marked while another away span of the participant covers it.
      std::vector<StoredSpan> others;
      // The search also returns the span being removed, hence the comparison by name.
      for (const StoredSpan& other : FindSpans(site, files, participantId, span->First, span->Last))
        if (other.Kind == SpanKind::Away && other.Name != span->Name) others.push_back(other);
      DayBuffers buffers;
      ForEachSpanDay(*span, [&](int32_t year, int32_t index) {
        const Date day = *DateOfLayoutDay(year, index);
        // Removing 10 to 12 March beside another away span of 12 to 14 March clears the 10th and
        // 11th and keeps the 12th. A buffer is fetched only for a day to clear, so a year whose
        // days are all kept is not rewritten.
        const bool kept = std::any_of(others.begin(), others.end(),
                                      [&day](const StoredSpan& other) { return other.First <= day && day <= other.Last; });
        if (!kept) DayBufferOf(site, files, participantId, buffers, year)[static_cast<size_t>(index)] &=
                       static_cast<char>(~AwayDayBit);
      });
      // The marks before the text file (the removal puts what is staged in place first): a
      // crash never leaves a mark without its span.
      WriteDayBuffers(site, files, participantId, buffers);
    }
    files.RemoveFile(ParticipantFolder(site.DiaryPath, participantId) + span->Name);
  }
  // Runs even when no copy was found, so repeating a removal that stopped halfway still gets here.
  DropParticipantWithoutCopy(site, files, entryIdText, participantId, false);
}

// A date without a layout index, a missing day file and one too short for the index all count as
// not away.
bool MarkedAway(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& day) {
  const auto index = LayoutDayIndex(day.Month, day.Day);
  if (!index) return false;
  const auto& bytes = files.CachedBinaryFile(DayFilePath(site.DiaryPath, participantId, NumberText(day.Year)));
  return bytes && static_cast<size_t>(*index) < bytes->size() &&
         (static_cast<uint8_t>((*bytes)[static_cast<size_t>(*index)]) & AwayDayBit) != 0;
}
