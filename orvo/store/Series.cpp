/*
 * Turns series records and the series index into file contents and back, and finds the series an
 * entry belongs to. A record is text with one line per fact, and decoding accepts it whole or not
 * at all. The index is a flat list of numbers in threes. SeriesOfEntry joins the two: it looks the
 * entry id up in the index, then reads the one record named there. Both writers go through
 * WriteFileAtomic, and SyncStoreFiles is a separate step that neither of them takes.
 */
#include "orvo/store/Series.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "base/AdminRecords.h"
#include "base/Errors.h"
#include "base/Numbers.h"
#include "base/UniqueFd.h"
#include "orvo/calendar/TimeGrid.h"

namespace {

// These two words are stored in the record files, so changing either one makes records already
// written undecodable.
constexpr const char* CompleteWord = "complete";
constexpr const char* WritingWord = "writing";

// "KEY REST" split at the first blank.
std::pair<std::string, std::string> KeyAndRest(const std::string& line) {
  // With no blank the whole line is the key and the rest is empty. Repeated calls peel off one
  // field at a time: "12 DATE DAY 5" gives "12" and "DATE DAY 5", and the next call gives "DATE"
  // and "DAY 5".
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return {line, ""};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

std::optional<int32_t> Number(const std::string& text) { return TextToInteger(text); }

// "ID RULEDATE", and for a moved one " DAY SLOT" after it.
std::optional<SeriesOccurrence> DecodeOccurrence(const std::string& rest, bool moved) {
  const auto [idText, afterId] = KeyAndRest(rest);
  const auto [dateText, afterDate] = KeyAndRest(afterId);
  const auto id = Number(idText);
  const auto date = ParseCompactDate(dateText);
  if (!id || *id < 1 || !date) return std::nullopt;
  SeriesOccurrence occurrence{*id, *date, moved, {}, 0};
  // One that follows the rule must end after its date. Its Day and Slot keep their defaults, which
  // PlaceOf does not read.
  if (!moved) return afterDate.empty() ? std::optional(occurrence) : std::nullopt;
  const auto [dayText, slotText] = KeyAndRest(afterDate);
  const auto day = ParseCompactDate(dayText);
  const auto slot = Number(slotText);
  // Slots count from 0, so SlotsPerDay itself is already out of range.
  if (!day || !slot || *slot < 0 || *slot >= SlotsPerDay) return std::nullopt;
  occurrence.Day = *day;
  occurrence.Slot = *slot;
  return occurrence;
}

}  // namespace

EntryPlace PlaceOf(const SeriesRecord& record, const SeriesOccurrence& occurrence) {
  if (occurrence.Moved) return {occurrence.Day, occurrence.Slot, std::to_string(occurrence.EntryId)};
  return {occurrence.RuleDate, record.Start, std::to_string(occurrence.EntryId)};
}

std::string SeriesRecordPath(const std::string& diaryPath, int32_t seriesId) {
  return diaryPath + SeriesRecordPrefix + std::to_string(seriesId) + SeriesRecordSuffix;
}

std::string SeriesIndexPath(const std::string& diaryPath) { return diaryPath + "series.index"; }

std::string EncodeSeriesRecord(const SeriesRecord& record) {
  std::string text = "series " + std::to_string(record.Id) + "\n";
  text += "rule " + RuleText(record.Rule) + "\n";
  text += "time " + std::to_string(record.Start) + " " + std::to_string(record.Duration) + "\n";
  text += std::string("state ") + (record.Complete ? CompleteWord : WritingWord) + "\n";
  for (const SeriesOccurrence& occurrence : record.Occurrences) {
    text += std::string(occurrence.Moved ? "moved " : "occurrence ") + std::to_string(occurrence.EntryId) + " " +
            CompactDate(occurrence.RuleDate);
    // A moved occurrence keeps its rule date in the line and adds its present place.
    // DecodeOccurrence expects the two extra fields exactly when the key is "moved", so key and
    // fields must change together.
    if (occurrence.Moved) text += " " + CompactDate(occurrence.Day) + " " + std::to_string(occurrence.Slot);
    text += "\n";
  }
  return text;
}

std::optional<SeriesRecord> DecodeSeriesRecord(const std::string& text) {
  SeriesRecord record;
  // The four header lines may come in any order, but each must appear. The flags are needed
  // because a default such as Start 0 is also a valid value and could not show that its line was
  // absent. A repeated line replaces the earlier one.
  bool haveId = false, haveRule = false, haveTime = false, haveState = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline leaves the carriage return of a CRLF line ending, which would otherwise become part
    // of the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto [key, rest] = KeyAndRest(line);
    if (key == "series") {
      const auto id = Number(rest);
      if (!id || *id < 1) return std::nullopt;
      record.Id = *id;
      haveId = true;
    } else if (key == "rule") {
      const auto rule = ParseRuleText(rest);
      if (!rule) return std::nullopt;
      record.Rule = *rule;
      haveRule = true;
    } else if (key == "time") {
      const auto [startText, durationText] = KeyAndRest(rest);
      const auto start = Number(startText);
      const auto duration = Number(durationText);
      if (!start || !duration || *start < 0 || *duration < 0) return std::nullopt;
      record.Start = *start;
      record.Duration = *duration;
      haveTime = true;
    } else if (key == "state") {
      if (rest != CompleteWord && rest != WritingWord) return std::nullopt;
      record.Complete = rest == CompleteWord;
      haveState = true;
    } else if (key == "occurrence" || key == "moved") {
      const auto occurrence = DecodeOccurrence(rest, key == "moved");
      if (!occurrence) return std::nullopt;
      record.Occurrences.push_back(*occurrence);
    } else {
      // An unknown key rejects the whole record, so a new kind of line in EncodeSeriesRecord must
      // be handled here too.
      return std::nullopt;
    }
  }
  if (!haveId || !haveRule || !haveTime || !haveState) return std::nullopt;
  return record;
}

std::optional<SeriesRecord> ReadSeriesRecord(FileCache& files, const std::string& diaryPath, int32_t seriesId) {
  const std::string path = SeriesRecordPath(diaryPath, seriesId);
  const auto bytes = files.ReadBinaryFile(path);
  if (!bytes) return std::nullopt;
  auto record = DecodeSeriesRecord(*bytes);
  // The id inside the text must match the one in the file name, so a record stored under another
  // series' name is refused and not taken for that series.
  if (!record || record->Id != seriesId) throw DiaryError("The series record " + path + " is damaged");
  return record;
}

std::optional<SeriesRecord> SeriesOfEntry(FileCache& files, const std::string& diaryPath, int32_t entryId) {
  // The result is also nullopt when the index names a series whose record file is missing; a
  // damaged record throws instead.
  const auto seriesId = ReadSeriesIndex(files, diaryPath).SeriesOf(entryId);
  if (!seriesId) return std::nullopt;
  return ReadSeriesRecord(files, diaryPath, *seriesId);
}

void WriteSeriesRecord(FileCache& files, const std::string& diaryPath, const SeriesRecord& record) {
  files.WriteFileAtomic(SeriesRecordPath(diaryPath, record.Id), EncodeSeriesRecord(record));
}

std::optional<int32_t> SeriesIndex::SeriesOf(int32_t entryId) const {
  // Both ends of a range belong to it, and the first range that fits wins. With the range 10 to 14
  // of series 3, entry 14 gives 3 and entry 15 gives nullopt.
  for (const SeriesRange& range : ranges_)
    if (entryId >= range.First && entryId <= range.Last) return range.SeriesId;
  return std::nullopt;
}

void SeriesIndex::RemoveSeries(int32_t seriesId) {
  std::erase_if(ranges_, [seriesId](const SeriesRange& range) { return range.SeriesId == seriesId; });
}

SeriesIndex ReadSeriesIndex(FileCache& files, const std::string& diaryPath) {
  const std::string path = SeriesIndexPath(diaryPath);
  const std::optional<std::string>& bytes = files.CachedBinaryFile(path);
  if (!bytes) return {};
  const std::vector<int32_t> numbers = DecodeIdFile(*bytes);
  std::vector<SeriesRange> ranges;
  // Numbers left over after the last full three are ignored: 10 14 3 20 20 4 7 gives two ranges
  // and drops the 7. The test adds to i because subtracting from the unsigned size would wrap for
  // an empty list.
  for (size_t i = 0; i + 2 < numbers.size(); i += 3) ranges.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
  return SeriesIndex(std::move(ranges));
}

void WriteSeriesIndex(FileCache& files, const std::string& diaryPath, const SeriesIndex& index) {
  std::vector<int32_t> numbers;
  for (const SeriesRange& range : index.Ranges()) {
    // The order first, last, series id must stay the one ReadSeriesIndex takes the numbers in.
    numbers.push_back(range.First);
    numbers.push_back(range.Last);
    numbers.push_back(range.SeriesId);
  }
  files.WriteFileAtomic(SeriesIndexPath(diaryPath), EncodeIdFile(numbers));
}

void SyncStoreFiles(const std::string& diaryPath) {
  UniqueFd folder(open(diaryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // syncfs takes any open descriptor on the file system, so the folder itself serves and no
  // written file has to be reopened.
  if (folder.Get() < 0 || syncfs(folder.Get()) != 0) throw DiaryError("Cannot sync the store under " + diaryPath);
}
