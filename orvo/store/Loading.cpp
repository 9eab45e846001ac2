/*
 * Turns the slot marks of the year files into the appointments and timed notes of one shown day.
 * LoadDayEntries visits the diaries of a view, and LoadParticipantDay decodes each slot of the day
 * in one of them. The year file says only where a run starts and continues; entry ids come from
 * the names of text files, which carry the year and start slot. A run that crosses midnight is
 * followed by FindRunStart and CountRun, over the turn of the year if need be, and described by an
 * ExtendedAppointment.
 */
#include "orvo/store/Loading.h"

#include "base/Numbers.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

// Day index 59 of a year that is not a leap year stands for no time.
bool LeapDaySkip(int32_t year, Position position) {
  // Slot indexes are worked out from month and day alone, so every year file has room for 29
  // February and both walks must pass over it in other years.
  return !LeapYear(year) && LeapDaySlot(position.Byte, position.Half);
}

// Slot index of day slot 0 of a date in the year layout; -1 for a date outside it.
int32_t FirstSlotOfDay(const Date& date) { return LayoutSlotIndex(date.Month, date.Day, 0).value_or(-1); }

std::optional<std::string> YearFileOf(const SiteConfig& site, FileCache& files, int32_t participantId, int32_t year) {
  return files.ReadBinaryFile(YearFilePath(site.DiaryPath, participantId, NumberText(year)));
}

}  // namespace

std::optional<int32_t> FindAppointmentId(const SiteConfig& site, FileCache& files, int32_t participantId,
                                         const std::string& yearText, int32_t slotIndex) {
  const auto names = files.NamesMatching(ParticipantFolder(site.DiaryPath, participantId),
                                         SlotFilePrefix(yearText, slotIndex), AppointmentSuffix);
  // The names come sorted, so if several files share the start slot the first by byte value wins.
  if (names.empty()) return std::nullopt;
  return EntryIdFromFileName(names.front());
}

void AddNotesAtSlot(const SiteConfig& site, FileCache& files, SlotLists& lists, int32_t participantId, int32_t daySlot,
                    int32_t slotIndex, const std::string& yearText) {
  for (const std::string& name : files.NamesMatching(ParticipantFolder(site.DiaryPath, participantId),
                                                     SlotFilePrefix(yearText, slotIndex), NoteSuffix)) {
    // Several notes may share one slot and each gets its own node; a name that yields no id is
    // passed over.
    if (const auto entryId = EntryIdFromFileName(name))
      AddSlotNode(lists, daySlot, participantId, *entryId, 0, nullptr, EntryKind::TimedNote);
  }
}

// walk, daySlot and position advance together. Example: a run with two slots before midnight and
// three after it, seen from its first day, returns 2 and leaves an extension of Length 5; seen
// from the second day, with its extension given, it returns 3.
int32_t CountRun(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                 std::optional<ExtendedAppointment>& extension, const std::string& buffer, int32_t daySlot,
                 Position position) {
  Date walk = extension ? extension->StartDate : shown;
  // The caller's buffer stays as it is: its later slots of the shown day are still to be read.
  std::optional<std::string> other;
  // current points either at the caller's buffer or at other, which keeps the bytes of a second
  // year file alive during the walk.
  const std::string* current = &buffer;
  if (extension && walk.Year != shown.Year) {
    other = YearFileOf(site, files, participantId, walk.Year);
    if (!other) return 0;
    current = &*other;
  }
  int32_t count = 0;
  for (;;) {
    // Slots of the missing leap day are neither counted nor move the date, but the run must still
    // be marked as continuing through them, as the check at the loop's end applies there too.
    if (!LeapDaySkip(walk.Year, position)) {
      if (walk == shown) ++count;
      if (extension) ++extension->Length;
      if (++daySlot > SlotsPerDay - 1) {
        StepForward(walk, 1);
        daySlot = 0;
        if (!extension) {
          extension = ExtendedAppointment{};
          // Without an extension the walk began on the shown day, so count is the whole length so
          // far; later slots are added one by one above.
          extension->Length = count;
        }
      }
    }
    StepPositionForward(position);
    if (position.Byte >= YearFileSize) {
      // The date was already moved to 1 January when the last slot of the year was counted, so
      // walk.Year names the next file. Without that file the run ends here.
      other = YearFileOf(site, files, participantId, walk.Year);
      if (!other) break;
      current = &*other;
      position = Position{0, 0};
    }
    // Checked after the step, so the start slot is counted without needing a continuation mark.
    if (!DecodeSlot(*current, position).Continues) break;
  }
  return count;
}

bool FindRunStart(const SiteConfig& site, FileCache& files, int32_t participantId, ExtendedAppointment& extension,
                  std::string& buffer, Position& position) {
  for (;;) {
    StepPositionBack(position);
    if (--extension.StartSlot < 0) {
      extension.StartSlot = SlotsPerDay - 1;
      // Going back from 1 March in an ordinary year, StartSlot first falls below 0 on entering the
      // layout's 29 February, and the date stays. It falls below 0 again on leaving that day, and
      // only then becomes 28 February.
      if (!LeapDaySkip(extension.StartDate.Year, position)) StepBack(extension.StartDate, 1);
    }
    if (position.Byte < 0) {
      // The date has already gone back to 31 December, so its year is that of the file wanted; the
      // walk resumes at that file's last half byte.
      const auto previous = YearFileOf(site, files, participantId, extension.StartDate.Year);
      if (!previous) return false;
      buffer = *previous;
      position = Position{YearFileSize - 1, 1};
    }
    const SlotFlags flags = DecodeSlot(buffer, position);
    // extension and position now both stand on the start slot, as CountRun needs them.
    if (flags.Start) return true;
    // A free slot before the start mark: the continuation belongs to no run.
    if (!flags.Continues) return false;
  }
}

void LoadParticipantDay(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                        SlotLists& lists) {
  const int32_t first = FirstSlotOfDay(shown);
  if (first < 0) return;
  const std::string yearText = YearText(shown);
  // A reference into the cache, so nothing in this loop may write, remove or rename this year
  // file.
  const auto& yearFile = files.CachedBinaryFile(YearFilePath(site.DiaryPath, participantId, yearText));
  if (!yearFile) return;
  const std::string& buffer = *yearFile;
  for (int32_t j = 0; j < SlotsPerDay; ++j) {
    const Position position = PositionOfSlot(first + j);
    const SlotFlags flags = DecodeSlot(buffer, position);
    if (flags.Start) {
      std::optional<ExtendedAppointment> extension;
      const int32_t count = CountRun(site, files, participantId, shown, extension, buffer, j, position);
      if (extension) {
        // CountRun creates the extension with its length only; the run starts at this slot.
        extension->StartDate = shown;
        extension->StartSlot = j;
      }
      if (const auto entryId = FindAppointmentId(site, files, participantId, yearText, first + j))
        AddSlotNode(lists, j, participantId, *entryId, count, extension ? &*extension : nullptr, EntryKind::Appointment);
    } else if (flags.Continues && j == 0) {
      // The shown day begins inside a run that started earlier.
      ExtendedAppointment start;
      // Only slot 0 needs the walk back: a continuation later in the day belongs to a run already
      // met at its start or at slot 0.
      start.StartDate = shown;
      start.StartSlot = 0;
      // A copy, because FindRunStart replaces its buffer when it crosses into an earlier year,
      // while the loop still reads the shown year.
      std::string startBuffer = buffer;
      Position startPosition = position;
      if (FindRunStart(site, files, participantId, start, startBuffer, startPosition)) {
        std::optional<ExtendedAppointment> extension = start;
        const int32_t count =
            CountRun(site, files, participantId, shown, extension, startBuffer, start.StartSlot, startPosition);
        const int32_t startFirst = FirstSlotOfDay(start.StartDate);
        // The text file is named after the day and slot where the run began, so the search uses
        // these, while the node goes to slot 0 of the shown day.
        if (const auto entryId =
                FindAppointmentId(site, files, participantId, YearText(start.StartDate), startFirst + start.StartSlot))
          AddSlotNode(lists, 0, participantId, *entryId, count, &*extension, EntryKind::Appointment);
      }
    }
    // Tested apart from the appointment marks, as one slot can carry both.
    if (flags.Note) AddNotesAtSlot(site, files, lists, participantId, j, first + j, yearText);
  }
}

void ForEachShownDiary(const SiteConfig& site, FileCache& files, const IdList& userIdList,
                       const IdList& groupIdList, const std::function<void(int32_t participantId)>& visit) {
  for (const IdList::Item& user : userIdList.Items()) {
    // An id that is listed and also named in a membership file is visited each time it occurs.
    visit(user.Id);
    // The membership file is named by the item exactly as the list gives it.
    for (int32_t member : ReadIdFile(files, MembershipFilePath(site.AdminPath, user.Text)))
      if (member != 0) visit(member);  // 0 names nobody
  }
  for (const int32_t group : groupIdList.Ids()) visit(group);
}

void LoadDayEntries(const SiteConfig& site, FileCache& files, SlotLists& lists, const Date& shown,
                    const IdList& userIdList, const IdList& groupIdList) {
  ForEachShownDiary(site, files, userIdList, groupIdList,
                    [&](int32_t id) { LoadParticipantDay(site, files, id, shown, lists); });
}

std::optional<std::string> AppointmentTextPath(const SiteConfig& site, int32_t participantId, const Date& shown,
                                               int32_t daySlot, const ExtendedAppointment* extension,
                                               const std::string& entryIdText) {
  // For a run from 1 May, slot 20, shown on 2 May, the path is built from 1 May and slot 20,
  // whatever daySlot says.
  const Date& date = extension ? extension->StartDate : shown;
  const int32_t slot = extension ? extension->StartSlot : daySlot;
  const int32_t first = FirstSlotOfDay(date);
  if (first < 0) return std::nullopt;
  // The name is appended directly, so the folder must end with a slash. Whether the file exists is
  // not checked.
  return ParticipantFolder(site.DiaryPath, participantId) + AppointmentFileName(YearText(date), first + slot, entryIdText);
}

std::optional<std::string> TimedNoteTextPath(const SiteConfig& site, int32_t participantId, const Date& shown,
                                             int32_t daySlot, const std::string& entryIdText) {
  // Notes have no extension, so the shown day and slot always name the file.
  const int32_t first = FirstSlotOfDay(shown);
  if (first < 0) return std::nullopt;
  return ParticipantFolder(site.DiaryPath, participantId) +
         TimedNoteFileName(YearText(shown), first + daySlot, entryIdText);
}

std::string ReadAppointmentText(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                                int32_t daySlot, const ExtendedAppointment* extension,
                                const std::string& entryIdText) {
  const auto path = AppointmentTextPath(site, participantId, shown, daySlot, extension, entryIdText);
  // A date outside the layout and a missing file both give ""; a file that cannot be read still
  // throws.
  return path ? files.ReadJoinedText(*path).value_or("") : "";
}

std::string ReadTimedNoteText(const SiteConfig& site, FileCache& files, int32_t participantId, const Date& shown,
                              int32_t daySlot, const std::string& entryIdText) {
  const auto path = TimedNoteTextPath(site, participantId, shown, daySlot, entryIdText);
  return path ? files.ReadJoinedText(*path).value_or("") : "";
}
