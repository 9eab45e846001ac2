#include "orvo/entries/ConflictCheck.h"

#include <algorithm>
#include <string>

#include "orvo/entries/Changes.h"
#include "base/Errors.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Loading.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/Writing.h"

namespace {

// The stored appointment that an edit replaces, as it lies in one id's diary.
struct OwnRun {
  bool Present = false;
  int32_t Year = 0;
  Position Start;
};

// A stored appointment's run in one id's diary, when its text file is at its start.
OwnRun FindRunOf(const SiteConfig& site, int32_t id, const Date& date, int32_t slot, int32_t entryId) {
  OwnRun own;
  const auto slotIndex = SlotIndexOf(date, slot);
  if (!slotIndex) return own;
  const std::string textName = AppointmentFileName(NumberText(date.Year), *slotIndex, NumberText(entryId));
  if (!FileExists(ParticipantFolder(site.DiaryPath, id) + textName)) return own;
  own.Present = true;
  own.Year = date.Year;
  own.Start = PositionOfSlot(*slotIndex);
  return own;
}

// Only the entries the change replaces are discounted: the edited entry (its text file
// at its old start) and, for a change of a series, its other replaced occurrences.
std::vector<OwnRun> FindOwnRuns(const SiteConfig& site, int32_t id, const AppointmentChange& action) {
  std::vector<OwnRun> owns;
  if (action.Verb() != EntryVerb::Edit || !StillListed(action, id)) return owns;
  owns.push_back(FindRunOf(site, id, action.OldDate.Value, action.StartOld.Value, action.EntryIdOld.Value));
  for (const ReplacedPlace& place : action.AlsoReplaced)
    owns.push_back(FindRunOf(site, id, place.Day, place.Slot, place.EntryId));
  return owns;
}

// Clears the own run's marks from a copy of the year file of year; the file is not written.
void DiscountOwnRun(const SiteConfig& site, FileCache& files, int32_t id, const OwnRun& own, int32_t year,
                    std::string& buffer) {
  if (!own.Present || year < own.Year) return;
  if (year == own.Year) {
    if (DecodeSlot(buffer, own.Start).Start) ClearRun(buffer, own.Start, true);
    return;
  }
  // A later year: follow the run from its start year to see whether it reaches this one.
  int32_t walked = own.Year;
  auto bytes = files.ReadBinaryFile(YearFilePath(site.DiaryPath, id, NumberText(walked)));
  if (!bytes) return;
  std::string copy = *bytes;
  if (!DecodeSlot(copy, own.Start).Start) return;
  bool goesOn = ClearRun(copy, own.Start, true);
  while (goesOn && walked + 1 < year) {
    ++walked;
    bytes = files.ReadBinaryFile(YearFilePath(site.DiaryPath, id, NumberText(walked)));
    if (!bytes) return;
    copy = *bytes;
    goesOn = ClearRun(copy, Position{0, 0}, false);
  }
  if (goesOn) ClearRun(buffer, Position{0, 0}, false);
}

ExtendedAppointment ClashAt(const Date& date, int32_t daySlot) {
  ExtendedAppointment clash;
  clash.StartDate = date;
  clash.StartSlot = daySlot;
  return clash;
}

}  // namespace

CheckList BuildCheckList(const SiteConfig& site, FileCache& files, const AppointmentChange& action) {
  CheckList list;
  auto listed = [&list](int32_t id) {
    return std::any_of(list.begin(), list.end(), [id](const CheckEntry& entry) { return entry.Id == id; });
  };
  auto check = [&list, &site, &files, &action](int32_t id) {
    CheckEntry entry;
    entry.Id = id;
    entry.Clash = CheckConflict(site, files, action, id);
    if (!entry.Clash) entry.Away = CheckAway(site, files, action, id);
    entry.Free = !entry.Clash && !entry.Away;
    list.push_back(std::move(entry));
  };
  auto checkMembers = [&](const std::string& item) {
    for (int32_t member : ReadIdFile(files, MembershipFilePath(site.AdminPath, item))) {
      // 0 stands for nobody and has no folder.
      if (member != 0 && !listed(member)) check(member);
    }
  };

  // A user named twice is examined, and reported, twice.
  for (const IdList::Item& user : action.UserIdList.Items()) {
    check(user.Id);
    checkMembers(user.Text);
  }
  for (const IdList::Item& group : action.GroupIdList.Items()) {
    if (!listed(group.Id)) check(group.Id);
    checkMembers(group.Text);
  }
  return list;
}

std::string CheckedYearBuffer(const SiteConfig& site, FileCache& files, const AppointmentChange& action, int32_t id,
                              int32_t year) {
  const auto& bytes = files.CachedBinaryFile(YearFilePath(site.DiaryPath, id, NumberText(year)));
  std::string buffer = bytes.value_or(std::string());
  buffer.resize(static_cast<size_t>(YearFileSize), '\0');
  for (const OwnRun& own : FindOwnRuns(site, id, action)) DiscountOwnRun(site, files, id, own, year, buffer);
  return buffer;
}

std::optional<StoredSpan> CheckAway(const SiteConfig& site, FileCache& files, const AppointmentChange& action,
                                    int32_t id) {
  const int32_t duration = action.Duration.Value;
  if (duration <= 0) return std::nullopt;
  Date day = action.Date.Value;
  Date last = day;
  StepForward(last, (action.Start.Value + duration - 1) / SlotsPerDay);
  for (; day <= last; StepForward(day, 1)) {
    // The day file's mark says whether to look; the span itself says until when.
    if (!MarkedAway(site, files, id, day)) continue;
    for (const StoredSpan& span : FindSpans(site, files, id, day, day))
      if (span.Kind == SpanKind::Away) return span;
  }
  return std::nullopt;
}

bool AllFree(const CheckList& list) {
  return std::all_of(list.begin(), list.end(), [](const CheckEntry& entry) { return entry.Free; });
}

std::optional<ExtendedAppointment> CheckConflict(const SiteConfig& site, FileCache& files,
                                                 const AppointmentChange& action, int32_t id) {
  const int32_t duration = action.Duration.Value;
  if (duration <= 0) return std::nullopt;
  const auto slotIndex = SlotIndexOf(action.Date.Value, action.Start.Value);
  if (!slotIndex) throw DiaryError("Appointment position out of range");
  const std::vector<OwnRun> owns = FindOwnRuns(site, id, action);

  Date scanDate = action.Date.Value;
  int32_t year = action.Date.Value.Year;
  int32_t daySlot = action.Start.Value;
  int32_t counted = 0;
  Position position = PositionOfSlot(*slotIndex);
  for (;;) {
    EnsureYearFiles(site, files, id, year);
    std::string buffer = ReadYearBuffer(site, files, id, year);
    for (const OwnRun& own : owns) DiscountOwnRun(site, files, id, own, year, buffer);
    while (counted < duration && position.Byte < YearFileSize) {
      const SlotFlags flags = DecodeSlot(buffer, position);
      if (flags.Start) return ClashAt(scanDate, daySlot);
      if (flags.Continues) {
        // Reported at the start of the appointment in the way.
        ExtendedAppointment clash = ClashAt(scanDate, daySlot);
        std::string walkBuffer = buffer;
        Position walkPosition = position;
        if (FindRunStart(site, files, id, clash, walkBuffer, walkPosition)) return clash;
        // Its start lies in a year without a year file: the slot found stands for it.
        return ClashAt(scanDate, daySlot);
      }
      StepPositionForward(position);
      const bool skip = IsLeapDaySkip(year, position);
      if (++daySlot == SlotsPerDay) {
        daySlot = 0;
        if (!skip) StepForward(scanDate, 1);
      }
      if (!skip) ++counted;
    }
    if (counted >= duration) return std::nullopt;
    position = Position{0, 0};
    ++year;
  }
}
