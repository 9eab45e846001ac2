/*
 * Builds the model of a calendar feed from the diary folders. File names supply the candidates;
 * for appointments and timed notes the marks in the year files must agree, while day notes and
 * spans are taken from the name alone. Times are local quarter hours counted from midnight of 1
 * January 1970, and an entry's End is the first quarter after it. CollectEntries keeps one entry
 * per id, LoadFeed sorts them and turns them into items, and GroupSeries comes last because it
 * takes a series' first item in that order as its master.
 */
#include "orvo/views/FeedView.h"

#include <sys/stat.h>
#include "orvo/store/Series.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <optional>
#include <string_view>
#include <vector>

#include "orvo/views/Names.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/store/Spans.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/calendar/Dates.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// One text file of a participant folder, as its name describes it.
struct StoredName {
  FeedKind Kind = FeedKind::Appointment;
  int32_t Year = 0;
  int32_t Index = 0;  // slot index, or day index of a day note
  int32_t EntryId = 0;
};

// An entry found in one participant's folder. TextPath and Owner belong to the copy that was met
// first, not to every diary that shares the entry.
struct FeedEntry {
  FeedKind Kind = FeedKind::Appointment;
  int32_t EntryId = 0;
  int32_t Owner = 0;
  std::string TextPath;
  Quarter Start = 0;
  Quarter End = 0;  // appointments: the quarter after the last; day notes: the next midnight
};

// Nine digits at most keep the value within 32 bits (999999999), so stoi cannot overflow. Signs,
// spaces and empty text are refused.
std::optional<int32_t> Number(const std::string& text) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(text);
}

// Empty parts are kept, so a doubled separator yields an empty part that Number later refuses. The
// result holds at least one part, even for empty text.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// "<YYYY>_<n>_<id>.appt", "<YYYY>_<n>_<id>.note" or "<YYYY>_day_<d>_<id>.note".
std::optional<StoredName> ParseStoredName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string suffix = name.substr(dot);
  if (suffix != AppointmentSuffix && suffix != NoteSuffix) return std::nullopt;
  const std::vector<std::string> parts = SplitAt(name.substr(0, dot), '_');
  StoredName stored;
  std::optional<int32_t> year, index, entry;
  // The number of parts tells the forms apart: "2024_100_17.appt" has three, "2024_day_5_17.note"
  // four.
  if (parts.size() == 3) {
    stored.Kind = suffix == AppointmentSuffix ? FeedKind::Appointment : FeedKind::TimedNote;
    year = Number(parts[0]), index = Number(parts[1]), entry = Number(parts[2]);
    if (index && *index >= SlotsPerYear) return std::nullopt;
  } else if (parts.size() == 4 && parts[1] == "day" && suffix == NoteSuffix) {
    stored.Kind = FeedKind::DayNote;
    year = Number(parts[0]), index = Number(parts[2]), entry = Number(parts[3]);
    if (index && *index >= DayFileSize) return std::nullopt;
  }
  // Names that fit neither form also end here, because their three numbers were never set.
  if (!year || !index || !entry || *year < 1 || *year > 9999) return std::nullopt;
  stored.Year = *year, stored.Index = *index, stored.EntryId = *entry;
  return stored;
}

// The day of a day index of the 366-day layout; none for 29 February of a common year.
std::optional<sys_days> DayOfIndex(int32_t year, int32_t dayIndex) {
  const auto date = DateOfLayoutDay(year, dayIndex);
  if (!date) return std::nullopt;
  return sys_days(std::chrono::year(date->Year) / date->Month / date->Day);
}

Quarter QuarterOf(sys_days day, int32_t daySlot) {
  // Day 0 is 1 January 1970, so with 96 quarter hours a day, 01:00 on 2 January 1970 is 1 * 96 + 4
  // = 100. The cast comes first so that the product is computed in the Quarter type.
  return static_cast<Quarter>(day.time_since_epoch().count()) * SlotsPerDay + daySlot;
}

std::optional<std::string> YearBuffer(const SiteConfig& site, FileCache& files, int32_t owner, int32_t year) {
  auto bytes = files.ReadBinaryFile(YearFilePath(site.DiaryPath, owner, NumberText(year)));
  // Slots are decoded by their position in the bytes, so a year file of any other size is treated
  // like a missing one.
  if (bytes && bytes->size() != static_cast<size_t>(YearFileSize)) return std::nullopt;
  return bytes;
}

// The counted length of the run that starts at the slot, following it into later
// year files; 0 when no start mark stands there (a text without its mark).
int32_t RunLength(const SiteConfig& site, FileCache& files, int32_t owner, int32_t year, int32_t slotIndex) {
  auto buffer = YearBuffer(site, files, owner, year);
  Position position = PositionOfSlot(slotIndex);
  if (!buffer || !DecodeSlot(*buffer, position).Start) return 0;
  int32_t length = 0;
  for (;;) {
    // The layout has room for 29 February in every year. In a common year a run passes through
    // those slots without counting them: from 23:30 on 28 February to 00:30 on 1 March is 4
    // quarters, not 100. The continuation marks must still run through the skipped slots, or the
    // run ends there.
    const bool skipped = !LeapYear(year) && LeapDaySlot(position.Byte, position.Half);
    if (!skipped) ++length;
    StepPositionForward(position);
    if (position.Byte >= YearFileSize) {
      // The year moves on together with the buffer, because the leap-day test above depends on it.
      // If the next year has no usable file, the run ends with what was counted so far.
      buffer = YearBuffer(site, files, owner, ++year);
      if (!buffer) return length;
      position = Position{0, 0};
    }
    if (!DecodeSlot(*buffer, position).Continues) return length;
  }
}

// Without a usable year file a note counts as unmarked.
bool NoteMarked(const SiteConfig& site, FileCache& files, int32_t owner, int32_t year, int32_t slotIndex) {
  const auto buffer = YearBuffer(site, files, owner, year);
  return buffer && DecodeSlot(*buffer, PositionOfSlot(slotIndex)).Note;
}

// The entry a stored name stands for, when its marks agree with it.
std::optional<FeedEntry> EntryOf(const SiteConfig& site, FileCache& files, int32_t owner, const std::string& name,
                                 const StoredName& stored) {
  FeedEntry entry;
  entry.Kind = stored.Kind;
  entry.EntryId = stored.EntryId;
  entry.Owner = owner;
  entry.TextPath = ParticipantFolder(site.DiaryPath, owner) + name;
  // A slot index counts through the whole year, so the quotient is the day and the remainder the
  // quarter hour within it: with 96 slots a day, index 100 is day index 1, slot 4.
  const int32_t dayIndex = stored.Kind == FeedKind::DayNote ? stored.Index : stored.Index / SlotsPerDay;
  const auto day = DayOfIndex(stored.Year, dayIndex);
  if (!day) return std::nullopt;
  if (stored.Kind == FeedKind::DayNote) {
    entry.Start = QuarterOf(*day, 0);
    entry.End = entry.Start + SlotsPerDay;
    return entry;
  }
  entry.Start = QuarterOf(*day, stored.Index % SlotsPerDay);
  if (stored.Kind == FeedKind::TimedNote) {
    if (!NoteMarked(site, files, owner, stored.Year, stored.Index)) return std::nullopt;
    entry.End = entry.Start + 1;  // a note takes its one quarter hour
    return entry;
  }
  const int32_t length = RunLength(site, files, owner, stored.Year, stored.Index);
  if (length == 0) return std::nullopt;
  // The counted length leaves out the slots of a 29 February that does not exist, so adding it to
  // Start gives the true end on the calendar.
  entry.End = entry.Start + length;
  return entry;
}

// A span's entry: whole days from its first to the midnight after its last.
std::optional<std::pair<StoredName, FeedEntry>> SpanEntryOf(const SiteConfig& site, int32_t owner,
                                                            const std::string& name) {
  const auto span = ParseSpanName(name, owner);
  if (!span) return std::nullopt;
  const FeedKind kind = span->Kind == SpanKind::Away ? FeedKind::Away : FeedKind::AllDay;
  FeedEntry entry;
  entry.Kind = kind;
  entry.EntryId = span->EntryId.Value;
  entry.Owner = owner;
  entry.TextPath = ParticipantFolder(site.DiaryPath, owner) + name;
  const auto dayOf = [](const Date& date) { return sys_days(std::chrono::year(date.Year) / date.Month / date.Day); };
  entry.Start = QuarterOf(dayOf(span->First), 0);
  // One day is added because End is exclusive: a span from 3 to 5 May ends at midnight of 6 May.
  entry.End = QuarterOf(dayOf(span->Last) + days(1), 0);
  // The StoredName is made up from the span so that MayHold can judge it by its first year and id,
  // as it does a text file.
  return std::pair{StoredName{kind, span->First.Year, 0, span->EntryId.Value}, entry};
}

// The quarters [First, End) the feed covers, or every entry of one id.
struct FeedScope {
  Quarter First = 0;
  Quarter End = 0;
  int32_t EntryId = -1;

  bool Holds(const FeedEntry& entry) const {
    // An id of 0 or more overrides the range. Otherwise overlap is enough: an entry that began
    // earlier but is still running at First belongs, while one that ends exactly at First does
    // not.
    if (EntryId >= 0) return entry.EntryId == EntryId;
    return entry.Start < End && entry.End > First;
  }
  // Runs are at most a year long: an entry of this year may come from the one before.
  bool MayHold(const StoredName& stored) const {
    if (EntryId >= 0) return stored.EntryId == EntryId;
    // A rough test by year alone, made from the name before any year file is read. It may let
    // through entries outside the range, which Holds then turns away.
    return stored.Year >= LocalTimeOf(First).Year - 1 && stored.Year <= LocalTimeOf(End).Year;
  }
};

// Every entry the shown diaries hold in the scope, once each, keyed by entry id.
std::map<int32_t, FeedEntry> CollectEntries(const SiteConfig& site, FileCache& files, const FeedQuery& feed,
                                            const FeedScope& scope, std::vector<std::string>& folders) {
  std::map<int32_t, FeedEntry> entries;
  ForEachShownDiary(site, files, feed.UserIdList, feed.GroupIdList, [&](int32_t owner) {
    // The folder is noted before the check that it exists, so the model also names folders that
    // are not there yet.
    folders.push_back(ParticipantFolder(site.DiaryPath, owner));
    if (!FolderExists(folders.back())) return;
    for (const std::string& name : files.FolderNames(ParticipantFolder(site.DiaryPath, owner))) {
      const auto stored = ParseStoredName(name);
      if (!stored) {
        const auto span = SpanEntryOf(site, owner, name);
        // The id must still be free: text files and spans share one map, and the first entry
        // accepted for an id keeps it.
        if (span && scope.MayHold(span->first) && entries.count(span->second.EntryId) == 0 &&
            scope.Holds(span->second))
          entries.emplace(span->second.EntryId, span->second);
        continue;
      }
      // These two tests need only the name and spare EntryOf its reading of year files.
      if (!scope.MayHold(*stored) || entries.count(stored->EntryId) != 0) continue;
      const auto entry = EntryOf(site, files, owner, name, *stored);
      // Only an accepted entry takes the id. A copy whose marks disagree leaves it free for a good
      // copy in another diary.
      if (entry && scope.Holds(*entry)) entries.emplace(entry->EntryId, *entry);
    }
  });
  return entries;
}

std::string JoinedNames(const SiteConfig& site, FileCache& files, const std::vector<int32_t>& ids) {
  std::string names;
  for (int32_t id : ids) {
    const std::string name = ParticipantName(site, files, id);
    // An id without a name is left out along with its separator, so no empty place shows between
    // commas.
    if (name.empty()) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

// The stored text as typed, and when that version was stored.
struct StoredText {
  std::string Text;
  int64_t Modified = 0;
};

// A text that cannot be opened gives an empty text with Modified 0. The time is in whole seconds
// since 1970 and also stays 0 when the file's status cannot be read.
StoredText ReadStoredText(const std::string& path) {
  StoredText stored;
  const auto lines = OpenForReading(path);
  if (!lines) return stored;
  stored.Text = TextAsTyped(*lines);
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) stored.Modified = status.st_mtim.tv_sec;
  return stored;
}

std::vector<FeedPerson> People(const SiteConfig& site, FileCache& files, const std::vector<int32_t>& ids) {
  std::vector<FeedPerson> people;
  for (int32_t id : ids) {
    std::string name = ParticipantName(site, files, id);
    if (!name.empty()) people.push_back({id, std::move(name)});
  }
  return people;
}

FeedItem ItemOf(const SiteConfig& site, FileCache& files, const FeedEntry& entry) {
  FeedItem item;
  item.Kind = entry.Kind;
  item.EntryId = entry.EntryId;
  item.History = ReadEntryHistory(files, site.DiaryPath, entry.EntryId);
  item.Start = entry.Start;
  item.End = entry.End;
  StoredText stored = ReadStoredText(entry.TextPath);
  item.Text = std::move(stored.Text);
  item.Modified = stored.Modified;
  std::vector<int32_t> participants =
      ReadIdFile(files, ParticipantsFilePath(site.DiaryPath, NumberText(entry.EntryId)));
  // With no participants on file, the owner of the folder where the entry was found stands in, so
  // the item does not lose its only known person.
  if (participants.empty()) participants.push_back(entry.Owner);
  item.Participants = People(site, files, participants);
  return item;
}

}  // namespace

// Joins the stored lines so that each typed break becomes exactly one line end. A first line "one"
// ending in a mark, then "two", a mark and "three", give three lines with no blank one between. A
// mark at the end of the last line has no line end to merge with and becomes a break of its own.
std::string TextAsTyped(const std::vector<std::string>& storedLines) {
  static constexpr std::string_view Break = "<BR>";
  std::string text;
  for (size_t i = 0; i < storedLines.size(); ++i) {
    std::string_view line = storedLines[i];
    // The line end after a mark is the same typed break, not a second one.
    const bool markedEnd = line.ends_with(Break) && i + 1 < storedLines.size();
    if (markedEnd) line.remove_suffix(Break.size());
    // Each pass copies the text before a mark, adds the break and cuts both off the view; what is
    // left after the last mark is appended below.
    for (size_t at; (at = line.find(Break)) != std::string_view::npos; line.remove_prefix(at + Break.size()))
      text.append(line.substr(0, at)) += '\n';
    text += line;
    if (i + 1 < storedLines.size()) text += '\n';
  }
  return text;
}

LocalTime LocalTimeOf(Quarter quarter) {
  // Rounds down for times before 1970 too, where plain division would round towards zero. Quarter
  // -1 gives (-1 - 96 + 1) / 96 = -1, so the slot is 95 and the time 23:45 on 31 December 1969;
  // the slot never becomes negative.
  const int64_t dayNumber = quarter >= 0 ? quarter / SlotsPerDay : (quarter - SlotsPerDay + 1) / SlotsPerDay;
  const int32_t slot = static_cast<int32_t>(quarter - dayNumber * SlotsPerDay);
  const std::chrono::year_month_day date{sys_days(days(dayNumber))};
  return {static_cast<int32_t>(date.year()), static_cast<int32_t>(static_cast<unsigned>(date.month())),
          static_cast<int32_t>(static_cast<unsigned>(date.day())), slot / SlotsPerHour, slot % SlotsPerHour * MinutesPerSlot};
}

namespace {

Quarter QuarterOfDate(const Date& date, int32_t daySlot) {
  return QuarterOf(sys_days(std::chrono::year(date.Year) / date.Month / date.Day), daySlot);
}

// The series whose rule occurrences the range shows become repeating events: their
// occurrences leave the single items, those moved off the rule go with their series.
void GroupSeries(const SiteConfig& site, FileCache& files, FeedModel& model) {
  const SeriesIndex index = ReadSeriesIndex(files, site.DiaryPath);
  if (index.Empty()) return;
  std::map<int32_t, SeriesRecord> records;
  // The pointers lead into model.Items, so that list must not change until the series are built;
  // this is why the erasing waits until the end.
  std::map<int32_t, std::vector<const FeedItem*>> ruleItems;  // series -> items that follow the rule
  auto occurrenceOf = [](const SeriesRecord& record, int32_t entryId) -> const SeriesOccurrence* {
    for (const SeriesOccurrence& occurrence : record.Occurrences)
      if (occurrence.EntryId == entryId) return &occurrence;
    return nullptr;
  };
  for (const FeedItem& item : model.Items) {
    if (item.Kind != FeedKind::Appointment) continue;
    const auto seriesId = index.SeriesOf(item.EntryId);
    if (!seriesId) continue;
    if (!records.count(*seriesId)) {
      const auto record = ReadSeriesRecord(files, site.DiaryPath, *seriesId);
      // Items of a series whose record is missing or not complete stay single.
      if (!record || !record->Complete) continue;
      records.emplace(*seriesId, *record);
    }
    const SeriesOccurrence* occurrence = occurrenceOf(records.at(*seriesId), item.EntryId);
    // Only occurrences that still follow the rule bring a series in. If the range shows nothing
    // but moved ones, they remain single items.
    if (occurrence && !occurrence->Moved) ruleItems[*seriesId].push_back(&item);
  }
  std::set<int32_t> grouped;
  for (const auto& [seriesId, items] : ruleItems) {
    const SeriesRecord& record = records.at(seriesId);
    const auto expanded = ExpandRule(record.Rule);
    // A rule that cannot be expanded into dates leaves its items as they are, since the series is
    // not added to grouped.
    if (!std::holds_alternative<std::vector<Date>>(expanded)) continue;
    const std::vector<Date>& ruleDates = std::get<std::vector<Date>>(expanded);
    FeedSeries series;
    series.Id = seriesId;
    series.Rule = record.Rule;
    // Start comes from the rule's first date, which may lie long before the range, and LastStart
    // from its final date. Neither depends on which occurrences are shown.
    series.Start = QuarterOfDate(ruleDates.front(), record.Start);
    series.End = series.Start + record.Duration;
    series.LastStart = QuarterOfDate(ruleDates.back(), record.Start);
    // The items were sorted by start, so this is the earliest shown occurrence on the rule. It is
    // a copy and outlives the erasing below; its own Start can be later than the series' Start.
    series.Master = *items.front();
    // Dates in either set are not excluded. With rule dates 1, 8 and 15 May, where the 1st stands,
    // the 8th was moved to a shown time and the 15th was deleted, only the 15th goes to Excluded.
    std::set<Date> standing, movedShown;
    for (const SeriesOccurrence& occurrence : record.Occurrences)
      if (!occurrence.Moved) standing.insert(occurrence.RuleDate);
    for (const FeedItem& item : model.Items) {
      if (index.SeriesOf(item.EntryId) != seriesId) continue;
      const SeriesOccurrence* occurrence = occurrenceOf(record, item.EntryId);
      if (!occurrence || !occurrence->Moved) continue;
      // The first value is the quarter the rule had planned, which tells which occurrence the
      // moved item replaces; the item carries its new time.
      series.Moved.push_back({QuarterOfDate(occurrence->RuleDate, record.Start), item});
      movedShown.insert(occurrence->RuleDate);
    }
    // A rule date without its occurrence: deleted, or moved to a time the range does not show.
    for (const Date& date : ruleDates)
      if (!standing.count(date) && !movedShown.count(date)) series.Excluded.push_back(QuarterOfDate(date, record.Start));
    // Widened because the series writes times from its first start to its last end, which may both
    // lie outside the range.
    model.First = std::min(model.First, series.Start);
    model.Last = std::max(model.Last, series.LastStart + record.Duration);
    model.Series.push_back(std::move(series));
    grouped.insert(seriesId);
  }
  // Removes just what a series now carries, whether on the rule or moved. An item that the index
  // assigns to a series but its record does not list stays single.
  std::erase_if(model.Items, [&](const FeedItem& item) {
    const auto seriesId = item.Kind == FeedKind::Appointment ? index.SeriesOf(item.EntryId) : std::nullopt;
    return seriesId && grouped.count(*seriesId) && occurrenceOf(records.at(*seriesId), item.EntryId);
  });
}

}  // namespace

FeedModel LoadFeed(const SiteConfig& site, FileCache& files, const FeedQuery& feed, int32_t todayYear,
                   int32_t todayMonth, int32_t todayDay) {
  const Quarter today = QuarterOf(sys_days(std::chrono::year(todayYear) / todayMonth / todayDay), 0);
  FeedScope scope;
  scope.First = today - static_cast<Quarter>(feed.DaysBack) * SlotsPerDay;
  // One day more than DaysAhead because End is exclusive and today counts: DaysBack 7 and
  // DaysAhead 30 cover 7 + 1 + 30 = 38 days.
  scope.End = today + (static_cast<Quarter>(feed.DaysAhead) + 1) * SlotsPerDay;
  scope.EntryId = feed.EntryId;
  FeedModel model;
  const std::map<int32_t, FeedEntry> entries = CollectEntries(site, files, feed, scope, model.Folders);

  std::vector<const FeedEntry*> ordered;
  for (const auto& [id, entry] : entries) ordered.push_back(&entry);
  // The map hands out entries by id and the sort is stable, so entries that start together stay in
  // id order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const FeedEntry* a, const FeedEntry* b) { return a->Start < b->Start; });

  // The zone must describe every time written, also of runs that reach out of the range.
  model.First = feed.EntryId >= 0 ? today : scope.First;
  // The range does not limit a query for one entry, so there both bounds begin at today and widen
  // only as far as that entry reaches.
  model.Last = feed.EntryId >= 0 ? today : scope.End;
  for (const FeedEntry* entry : ordered) {
    model.First = std::min(model.First, entry->Start), model.Last = std::max(model.Last, entry->End);
    model.Items.push_back(ItemOf(site, files, *entry));
  }
  model.ShownNames = JoinedNames(site, files, DistinctIds(feed.UserIdList, feed.GroupIdList));
  // A query for one entry keeps it as a single item, even when it belongs to a series.
  if (feed.EntryId < 0) GroupSeries(site, files, model);
  return model;
}
