// Series of repeating appointments. Each occurrence is an ordinary appointment; the
// series record (diaryPath + series_<id>.series, a text file) ties them together, and
// the series index (diaryPath + series.index) tells a view which entries belong to a
// series without reading any record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/calendar/Repeats.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Writing.h"

struct SeriesOccurrence {
  int32_t EntryId = 0;
  Date RuleDate;       // the date the rule gave it
  bool Moved = false;  // changed on its own: no longer follows the rule, still in the series
  Date Day;            // where a moved occurrence stands now
  int32_t Slot = 0;
  bool operator==(const SeriesOccurrence&) const = default;
};

struct SeriesRecord {
  int32_t Id = 0;
  RepeatRule Rule;
  int32_t Start = 0;     // day slot of every occurrence that follows the rule
  int32_t Duration = 0;  // slots
  // False while a series add is being written: its occurrences may be partly there.
  bool Complete = false;
  std::vector<SeriesOccurrence> Occurrences;  // by rule date
  bool operator==(const SeriesRecord&) const = default;
};

// Where an occurrence stands: its rule date at the series' start, or where it was moved.
EntryPlace PlaceOf(const SeriesRecord& record, const SeriesOccurrence& occurrence);

std::string SeriesRecordPath(const std::string& diaryPath, int32_t seriesId);
std::string SeriesIndexPath(const std::string& diaryPath);
inline constexpr const char* SeriesRecordPrefix = "series_";
inline constexpr const char* SeriesRecordSuffix = ".series";

// The record's text and back; nullopt when the text is no record.
std::string EncodeSeriesRecord(const SeriesRecord& record);
std::optional<SeriesRecord> DecodeSeriesRecord(const std::string& text);

// nullopt when missing; throws DiaryError when unreadable or malformed.
std::optional<SeriesRecord> ReadSeriesRecord(FileCache& files, const std::string& diaryPath, int32_t seriesId);
void WriteSeriesRecord(FileCache& files, const std::string& diaryPath, const SeriesRecord& record);

// The index: runs of entry ids (first, last) that belong to a series, each with its series id,
// as three 32-bit little-endian integers.
struct SeriesRange {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t SeriesId = 0;
  bool operator==(const SeriesRange&) const = default;
};

class SeriesIndex {
 public:
  SeriesIndex() = default;
  explicit SeriesIndex(std::vector<SeriesRange> ranges) : ranges_(std::move(ranges)) {}
  std::optional<int32_t> SeriesOf(int32_t entryId) const;
  bool Empty() const { return ranges_.empty(); }
  void Add(SeriesRange range) { ranges_.push_back(range); }
  // Drops every range of the series.
  void RemoveSeries(int32_t seriesId);
  const std::vector<SeriesRange>& Ranges() const { return ranges_; }

 private:
  std::vector<SeriesRange> ranges_;
};

SeriesIndex ReadSeriesIndex(FileCache& files, const std::string& diaryPath);
// The record of the series the entry belongs to; nullopt for an entry in no series.
std::optional<SeriesRecord> SeriesOfEntry(FileCache& files, const std::string& diaryPath, int32_t entryId);
void WriteSeriesIndex(FileCache& files, const std::string& diaryPath, const SeriesIndex& index);

// Makes every file written unsynced so far on the diary's file system durable, in one call.
void SyncStoreFiles(const std::string& diaryPath);
