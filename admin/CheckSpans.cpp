/*
 * Scans one folder for the days its away spans cover and the years that have a day file, then
 * compares the two both ways: a set bit without a span, and a covered day without its bit. Both
 * sides meet on one key, the year and the layout day index, which is also the byte's offset in
 * that year's file. The check itself writes nothing; a finding's repair changes a file only when
 * the caller runs it.
 */
#include "admin/CheckSpans.h"

#include <filesystem>
#include <map>
#include <set>

#include "admin/AdminFiles.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/Spans.h"

namespace fs = std::filesystem;

namespace {

using DayKey = std::pair<int32_t, int32_t>;  // year, layout day index

// The folder is joined as it stands, so it must already end with a separator.
std::string DayFile(const std::string& folder, int32_t year) { return folder + "day" + std::to_string(year) + ".bin"; }

// Looks at the infix and suffix only, so that a malformed span name gets through to ParseSpanName
// and is reported instead of passed over.
bool IsSpanName(const std::string& name) {
  return name.find("_span_") != std::string::npos && (name.ends_with(AwaySuffix) || name.ends_with(AllDaySuffix));
}

// Sets or clears the away bit of one day in place of the whole file.
void SetAwayMark(const std::string& folder, DayKey day, bool set) {
  std::string bytes;
  ReadWholeFile(DayFile(folder, day.first), bytes);
  // Short contents are padded with zero bytes and long ones cut, so the file written back has the
  // full size whatever was read.
  bytes.resize(static_cast<size_t>(DayFileSize), '\0');
  char& byte = bytes[static_cast<size_t>(day.second)];
  byte = static_cast<char>(set ? (byte | AwayDayBit) : (byte & ~AwayDayBit));
  ReplaceFile(DayFile(folder, day.first), bytes, 0644);
}

}  // namespace

std::optional<int32_t> SpanEntryIdOfName(const std::string& name) {
  const auto span = ParseSpanName(name, 0);
  if (!span) return std::nullopt;
  return span->EntryId.Value;
}

std::vector<SpanFinding> CheckSpans(const std::string& folder, const std::string& label) {
  std::vector<SpanFinding> findings;
  std::map<DayKey, std::string> covered;  // day -> an away span covering it
  std::set<int32_t> dayFileYears;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.rfind("day", 0) == 0 && name.ends_with(".bin")) {
      // The 7 characters taken off are "day" and ".bin": "day2024.bin" has 11, which leaves the 4
      // of "2024". At most four digits also keep std::stoi from overflowing.
      const std::string year = name.substr(3, name.size() - 7);
      if (!year.empty() && year.size() <= 4 && year.find_first_not_of("0123456789") == std::string::npos)
        dayFileYears.insert(std::stoi(year));
      continue;
    }
    if (!IsSpanName(name)) continue;
    const auto span = ParseSpanName(name, 0);
    if (!span) {
      findings.push_back({label + name + " names no span of 1 to " + std::to_string(MaxSpanDays) + " days", nullptr});
      continue;
    }
    if (span->Kind != SpanKind::Away) continue;
    Date day = span->First;
    // Each day is keyed by its own year, so 3 days from 30 December fall into two files. Where
    // spans overlap, emplace keeps the first name, giving one finding per day.
    for (int32_t i = 0; i < span->Days; ++i, StepForward(day, 1))
      covered.emplace(DayKey{day.Year, *LayoutDayIndex(day.Month, day.Day)}, name);
  }

  std::set<DayKey> marked;
  for (const int32_t year : dayFileYears) {
    std::string bytes;
    ReadWholeFile(DayFile(folder, year), bytes);
    if (bytes.size() != static_cast<size_t>(DayFileSize))
      findings.push_back({label + "day" + std::to_string(year) + ".bin has " + std::to_string(bytes.size()) +
                              " bytes, not " + std::to_string(DayFileSize),
                          nullptr});
    for (size_t index = 0; index < bytes.size() && index < static_cast<size_t>(DayFileSize); ++index) {
      if ((static_cast<uint8_t>(bytes[index]) & AwayDayBit) == 0) continue;
      const DayKey day{year, static_cast<int32_t>(index)};
      marked.insert(day);
      if (!covered.count(day))
        findings.push_back({label + "an away mark without its span in year " + std::to_string(year) + " day " +
                                std::to_string(index),
                            [=] { SetAwayMark(folder, day, false); }});
    }
  }
  // A year without a day file has nothing in marked, so all its covered days are reported here.
  for (const auto& [day, name] : covered) {
    if (marked.count(day)) continue;
    findings.push_back({label + name + " has no away mark in year " + std::to_string(day.first) + " day " +
                            std::to_string(day.second),
                        [=, folder = folder] { SetAwayMark(folder, day, true); }});
  }
  return findings;
}
