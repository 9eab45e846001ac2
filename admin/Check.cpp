/*
 * Looks for contradictions between the files of a site and mends those that have one clear answer.
 * FindInconsistencies reads each participant's folder into a FolderContents, then compares these
 * with the series records, the participants files, the entry counter, the served folders, owners
 * and leftover temporaries. It changes nothing itself: each Finding carries a text and perhaps a
 * repair to be run later. CheckSite and MendUnusedSite run the repairs and search again, for up to
 * four rounds, and report what a last search still finds. Repairs outlive the search, so they hold
 * copies of nearly everything they use.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "admin/AdminFiles.h"
#include "admin/CheckSpans.h"
#include "admin/Maintenance.h"
#include "admin/Privileges.h"
#include "admin/SiteTree.h"
#include "base/IniFile.h"
#include "base/Ascii.h"
#include "base/Numbers.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Series.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/store/TimeZones.h"

namespace fs = std::filesystem;

namespace {

// One inconsistency; repair is empty when mending it would need a guess.
struct Finding {
  std::string Text;
  std::function<void()> Repair;
};

// What an entry text file's name says: "<Y>_<n>_<id>.appt", "<Y>_<n>_<id>.note",
// "<Y>_day_<d>_<id>.note".
struct TextFile {
  std::string Name;
  int32_t Year = 0;
  int32_t Slot = -1;  // -1 for a day note
  int32_t EntryId = 0;
  bool Appointment = false;
};

// Lets digits and minus signs through and leaves the conversion to TextToInteger. A caller that
// needs the exact spelling has to compare it itself, as FindInconsistencies does for folder names.
std::optional<int32_t> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
  return TextToInteger(text);
}

// Splits the name at its underscores after taking off the five-character suffix.
// "2024_37_512.appt" gives year 2024, slot 37 and entry 512; "2024_day_36_512.note" gives the same
// year and entry with Slot -1. Any other shape gives nullopt, so foreign files in the folder are
// ignored.
std::optional<TextFile> ParseTextFileName(const std::string& name) {
  TextFile file;
  file.Name = name;
  const bool appointment = name.size() > 5 && name.compare(name.size() - 5, 5, AppointmentSuffix) == 0;
  const bool note = name.size() > 5 && name.compare(name.size() - 5, 5, NoteSuffix) == 0;
  if (!appointment && !note) return std::nullopt;
  file.Appointment = appointment;
  std::vector<std::string> parts;
  std::string stem = name.substr(0, name.size() - 5);
  for (size_t start = 0;;) {
    const size_t end = stem.find('_', start);
    // For the last part end is npos, and substr cuts the oversized length at the end of the stem.
    parts.push_back(stem.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The form with "day" exists for notes alone; an appointment with four parts is refused by the
  // next test.
  const bool dayNote = note && parts.size() == 4 && parts[1] == "day";
  if (parts.size() != (dayNote ? 4u : 3u)) return std::nullopt;
  const auto year = Number(parts[0]);
  const auto where = Number(parts[dayNote ? 2 : 1]);
  const auto id = Number(parts.back());
  // The range test matters to later code: Slot is turned into a position in a year file without
  // another check.
  if (!year || !where || !id || *where < 0 || *where >= (dayNote ? LayoutDaysPerYear : SlotsPerYear)) return std::nullopt;
  file.Year = *year;
  file.Slot = dayNote ? -1 : *where;
  file.EntryId = *id;
  return file;
}

using SlotKey = std::pair<int32_t, int32_t>;  // year, slot

// What one participant's folder holds, judged by file names alone. Several texts may share a slot,
// hence the lists of names. EntryIds also covers day notes and spans, which have no slot here, so
// it answers whether the participant holds any copy of an entry.
struct FolderContents {
  std::map<SlotKey, std::vector<std::string>> Appointments, TimedNotes;
  std::set<int32_t> EntryIds;
  std::vector<int32_t> Years;  // of its year files
};

FolderContents ReadFolder(const std::string& folder) {
  FolderContents contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.rfind("year", 0) == 0 && name.size() > 8 && name.compare(name.size() - 4, 4, ".bin") == 0) {
      // "year2024.bin" has 12 characters; without "year" and ".bin" 4 remain, the 2024. The test
      // for more than 8 characters above makes sure that at least one is left.
      if (const auto year = Number(name.substr(4, name.size() - 8))) contents.Years.push_back(*year);
      continue;
    }
    const auto text = ParseTextFileName(name);
    if (!text) {
      // Span files have names of their own form; their entry ids must be collected too, or
      // CheckParticipantsFiles would report their holders as having no copy.
      if (const auto spanId = SpanEntryIdOfName(name)) contents.EntryIds.insert(*spanId);
      continue;
    }
    contents.EntryIds.insert(text->EntryId);
    // A day note has no mark in the year file, so there is nothing to match it with.
    if (text->Slot < 0) continue;
    (text->Appointment ? contents.Appointments : contents.TimedNotes)[{text->Year, text->Slot}].push_back(name);
  }
  std::sort(contents.Years.begin(), contents.Years.end());
  return contents;
}

// Given a full path it names the file for reading, given a participant's Relative it names the
// same file for a change through SiteTree.
std::string YearFile(const std::string& folder, int32_t year) { return folder + "year" + std::to_string(year) + ".bin"; }

// Repairs change the diary folder only through its descriptor, never through a link.
using Tree = std::shared_ptr<const SiteTree>;

// A participant's folder: its name within the diary folder ("ID/") and its path.
struct Participant {
  // Shared, so that a repair holding a copy of the participant keeps the diary folder's descriptor
  // open until it has run.
  Tree Diary;
  std::string Relative;
  std::string Path() const { return Diary->Folder() + Relative; }
};

// Takes away a start mark and the continuation marks of its run, into the next year.
void ClearRun(const Participant& at, int32_t year, int32_t slot) {
  std::string bytes;
  ReadWholeFile(YearFile(at.Path(), year), bytes);
  Position position = PositionOfSlot(slot);
  ClearSlotMark(bytes, position, SlotMark::Start);
  // Walks forward from the slot after the start until a slot does not continue the run. At the end
  // of the year the finished file is written and the walk goes on at slot 0 of the next year; with
  // no file for that year the run ends there. A run starting in the last slot thus writes its
  // first file at once and looks at the next year straight away.
  for (int32_t next = slot + 1;; ++next) {
    if (next == SlotsPerYear) {
      at.Diary->Replace(YearFile(at.Relative, year), bytes, 0644);
      ++year;
      next = 0;
      if (!ReadWholeFile(YearFile(at.Path(), year), bytes)) return;
    }
    position = PositionOfSlot(next);
    if (!DecodeSlot(bytes, position).Continues) break;
    ClearSlotMark(bytes, position, SlotMark::Continuation);
  }
  // Writes the year in which the run ended; earlier years were written when the walk left them.
  at.Diary->Replace(YearFile(at.Relative, year), bytes, 0644);
}

void ClearNoteMark(const Participant& at, int32_t year, int32_t slot) {
  std::string bytes;
  ReadWholeFile(YearFile(at.Path(), year), bytes);
  ClearSlotMark(bytes, PositionOfSlot(slot), SlotMark::Note);
  at.Diary->Replace(YearFile(at.Relative, year), bytes, 0644);
}

void CheckMarksAndTexts(const Participant& at, const std::string& label, const FolderContents& contents,
                        std::vector<Finding>& findings) {
  const std::string folder = at.Path();
  // Filled from all year files before the second half below asks whether a text has its mark.
  std::set<SlotKey> starts, notes;
  for (const int32_t year : contents.Years) {
    std::string bytes;
    ReadWholeFile(YearFile(folder, year), bytes);
    // Reported without a repair, since the right content of a file of the wrong size is not known;
    // its slots are still examined.
    if (bytes.size() != static_cast<size_t>(YearFileSize))
      findings.push_back({label + "year" + std::to_string(year) + ".bin has " + std::to_string(bytes.size()) +
                              " bytes, not " + std::to_string(YearFileSize),
                          nullptr});
    for (int32_t slot = 0; slot < SlotsPerYear; ++slot) {
      const SlotFlags flags = DecodeSlot(bytes, PositionOfSlot(slot));
      const std::string where = "year " + std::to_string(year) + " slot " + std::to_string(slot);
      if (flags.Start) {
        starts.insert({year, slot});
        // A mark without its text is mended by clearing the mark, together with the continuation
        // marks behind it, as a run without its start would mean nothing.
        if (!contents.Appointments.count({year, slot}))
          findings.push_back({label + "an appointment mark without its text at " + where,
                              [=] { ClearRun(at, year, slot); }});
      }
      if (flags.Note) {
        notes.insert({year, slot});
        if (!contents.TimedNotes.count({year, slot}))
          findings.push_back({label + "a note mark without its text at " + where,
                              [=] { ClearNoteMark(at, year, slot); }});
      }
    }
  }
  // A text without its mark is what an interrupted action leaves: nobody can see it.
  for (const auto& [texts, marks] : {std::pair{&contents.Appointments, &starts}, std::pair{&contents.TimedNotes, &notes}})
    for (const auto& [key, names] : *texts)
      if (!marks->count(key))
        for (const std::string& name : names)
          findings.push_back({label + name + " has no mark in its year file",
                              [=] { at.Diary->Remove(at.Relative + name); }});
}

void CheckParticipantsFiles(const AdminSite& site, const Tree& diary, const std::map<int32_t, FolderContents>& folders,
                            int32_t& highestId, std::vector<Finding>& findings) {
  for (const auto& entry : fs::directory_iterator(site.DiaryPath)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("entry_", 0) != 0 || !entry.is_regular_file()) continue;
    const std::string path = site.DiaryPath + name;
    const auto id = EntryIdFromFileName(name);
    if (!id) continue;
    // Done before the name's ending is looked at, so ids in leftover ".temp" and ".first" files
    // also count as used when the counter is checked.
    highestId = std::max(highestId, *id);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".temp") == 0) {
      findings.push_back({name + " is left over from an interrupted change", [=] { diary->Remove(name); }});
      continue;
    }
    // Which entry an edited entry continues: kept while the entry has its participants file.
    if (name.ends_with(".first")) {
      if (!FileExists(ParticipantsFilePath(site.DiaryPath, std::to_string(*id))))
        findings.push_back({name + " belongs to no entry (an interrupted edit left it)", [=] { DeleteFile(path); }});
      continue;
    }
    std::string bytes;
    ReadWholeFile(path, bytes);
    const std::vector<int32_t> ids = DecodeIdFile(bytes);
    std::vector<int32_t> holders;
    // Sorts the named participants into those with a copy and those without. With 3, 7 and 9 in
    // the file and no copy in folder 7, there is one finding and holders becomes 3 and 9.
    for (const int32_t participant : ids) {
      const auto folder = folders.find(participant);
      if (folder != folders.end() && folder->second.EntryIds.count(*id)) {
        holders.push_back(participant);
        continue;
      }
      findings.push_back({name + " names " + std::to_string(participant) + ", who holds no copy of entry " +
                              std::to_string(*id),
                          nullptr});
    }
    // Different sizes mean the loop above has just added at least one finding, so back() belongs
    // to this file. Further findings about the same file keep an empty repair; the single rewrite
    // settles them all.
    if (holders.size() != ids.size()) {
      // One repair per file: rewrite it with the participants who hold a copy.
      findings.back().Repair = [=] { diary->Replace(name, EncodeIdFile(holders), 0644); };
    }
  }
}

// Root: the password file is root's; set through a descriptor of the file itself.
void SetModeOfRootsFile(const std::string& path, mode_t mode) {
  RootStep rootsFile;
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid() || fchmod(file.Get(), mode) != 0)
    throw AdminError("Cannot set the mode of " + path + ": " + std::strerror(errno));
}

// Hands the file to user 0 and the given group. O_NOFOLLOW makes the open fail on a link, so the
// change cannot reach a link's target.
void SetOwnerOfRootsFile(const std::string& path, gid_t group) {
  RootStep rootsFile;
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid() || fchown(file.Get(), 0, group) != 0)
    throw AdminError("Cannot hand " + path + " to root: " + std::strerror(errno));
}

void WriteCounter(const AdminSite& site, int32_t value) {
  const std::string folder = site.AdminPath;
  // Relies on AdminPath ending in "/": the text after it is then the counter file's name relative
  // to that folder. A file elsewhere is written by its path; one inside goes through the folder's
  // descriptor.
  if (site.CounterFile.rfind(folder, 0) != 0) {
    IniWriteString(site.CounterFile, "ids", "LastEntry", std::to_string(value));
    return;
  }
  // Reads the file and changes one key, so that the replacement keeps the other settings.
  IniFile counter = IniFile::ReadStrict(site.CounterFile);
  counter.Set("ids", "LastEntry", std::to_string(value));
  SiteTree(folder).Replace(site.CounterFile.substr(folder.size()), counter.Text(), 0644);
}

std::string ModeText(mode_t mode) {
  char text[8];
  // The mask removes the file type: a regular file's 0100644 is shown as 0644. Four octal digits
  // and the closing zero fit in the eight characters.
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  // A uid without an account, such as that of a deleted user, is shown by its number.
  return entry != nullptr ? entry->pw_name : "uid " + std::to_string(uid);
}

// Everything below relative belongs to the site's owner, and only the owner may write it.
void CheckOwnersBelow(const Tree& tree, const std::string& relative, const struct stat& owner,
                      std::vector<Finding>& findings) {
  for (const std::string& name : tree->List(relative)) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const auto info = tree->Stat(path);
    // Links and special files are passed over, so neither ownership nor mode is judged for them,
    // and the walk does not go through a link.
    if (!info || !(S_ISDIR(info->st_mode) || S_ISREG(info->st_mode))) continue;
    const std::string shown = tree->Folder() + path;
    if (info->st_uid != owner.st_uid)
      findings.push_back({shown + " belongs to " + UserName(info->st_uid) + ", not to the site's owner " +
                              UserName(owner.st_uid),
                          [=] {
                            // Root: only root hands a file to another user.
                            RootStep handOver;
                            if (!tree->SetOwner(path, owner.st_uid, owner.st_gid))
                              throw AdminError("Cannot hand " + shown + " to the site's owner");
                          }});
    // The repair takes away write permission for group and others and keeps the other bits: 0664
    // becomes 0644, and 0775 becomes 0755.
    if (info->st_mode & (S_IWGRP | S_IWOTH))
      findings.push_back({shown + " may be written by others than its owner (mode " + ModeText(info->st_mode) + ")",
                          [=] { tree->SetMode(path, info->st_mode & 07755); }});
    if (S_ISDIR(info->st_mode)) CheckOwnersBelow(tree, path, owner, findings);
  }
}

// Run by root for a site of another user: the owners and modes the site is made with.
void CheckOwners(const AdminSite& site, std::vector<Finding>& findings) {
  // Changing owners needs root, so for anyone else this whole check is left out.
  if (!ActingForRoot()) return;
  struct stat owner{};
  // The owner of the admin folder is taken as the site's owner, and everything else is measured
  // against it.
  if (lstat(site.AdminPath.c_str(), &owner) != 0) return;
  for (const auto& [folder, mode] : {std::pair{site.AdminPath, mode_t{0750}}, std::pair{site.DiaryPath, mode_t{0755}}}) {
    const Tree tree = std::make_shared<const SiteTree>(folder);
    struct stat info{};
    // Looks at the folder through the descriptor that the repair will use, so both concern the
    // same folder even if its name is given to another one meanwhile.
    if (fstat(tree->Fd(), &info) != 0) continue;
    // No repair: when the two folders have different owners, the files cannot tell which one is
    // right.
    if (info.st_uid != owner.st_uid)
      findings.push_back({folder + " belongs to " + UserName(info.st_uid) + ", not to " + UserName(owner.st_uid), nullptr});
    if ((info.st_mode & 07777) != mode)
      findings.push_back({folder + " has mode " + ModeText(info.st_mode) + ", not " + ModeText(mode),
                          [=] { fchmod(tree->Fd(), mode); }});
    CheckOwnersBelow(tree, "", owner, findings);
  }
  struct stat passwords{};
  if (!site.PasswordFile.empty() && lstat(site.PasswordFile.c_str(), &passwords) == 0 && S_ISREG(passwords.st_mode)) {
    const std::string path = site.PasswordFile;
    if (passwords.st_uid != 0 || passwords.st_gid != owner.st_gid)
      findings.push_back({"the password file " + path + " belongs to " + UserName(passwords.st_uid) +
                              ", not to root with the site owner's group",
                          [=] { SetOwnerOfRootsFile(path, owner.st_gid); }});
    // Leaves files open to other users to CheckServedFolders, so they are not reported twice. Mode
    // 0600 is set to 0640 here. Mode 0664 first becomes 0660 there, and the next round finds it
    // here and makes it 0640.
    if ((passwords.st_mode & 0777) != 0640 && !(passwords.st_mode & 0007))
      findings.push_back({"the password file " + path + " has mode " + ModeText(passwords.st_mode) + ", not 0640",
                          [=] { SetModeOfRootsFile(path, 0640); }});
  }
}

// Takes every copy of an entry out of the folders that hold one, marks first, then its
// participants file: what deleting it would do.
void RemoveEntryEverywhere(const Tree& diary, const std::map<int32_t, FolderContents>& folders, int32_t entryId) {
  // The underscore belongs to the ending, so entry 512 matches "2024_37_512.appt" but not
  // "2024_37_1512.appt".
  const std::string ending = "_" + std::to_string(entryId) + AppointmentSuffix;
  for (const auto& [participant, contents] : folders) {
    if (!contents.EntryIds.count(entryId)) continue;
    const Participant at{diary, std::to_string(participant) + "/"};
    for (const auto& [key, names] : contents.Appointments)
      for (const std::string& name : names)
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
          // A run is cleared only where no other appointment starts: one added after the
          // interruption may stand where the unmarked occurrence would have.
          if (names.size() == 1 && fs::exists(YearFile(at.Path(), key.first))) ClearRun(at, key.first, key.second);
          at.Diary->Remove(at.Relative + name);
        }
  }
  diary->Remove("entry_" + std::to_string(entryId) + ".data");
}

// One trace is enough: the participants file or a copy in any folder. CheckSeries drops an
// occurrence from its record only when both are gone.
bool EntryStands(const AdminSite& site, const std::map<int32_t, FolderContents>& folders, int32_t entryId) {
  if (fs::exists(ParticipantsFilePath(site.DiaryPath, std::to_string(entryId)))) return true;
  return std::any_of(folders.begin(), folders.end(),
                     [entryId](const auto& folder) { return folder.second.EntryIds.count(entryId) > 0; });
}

// The index is a flat list of numbers, three to a range: first entry, last entry, series.
// Incomplete numbers at the end are ignored, so 7 numbers give 2 ranges. A missing file gives
// none.
std::vector<SeriesRange> ReadIndexRanges(const AdminSite& site) {
  std::string bytes;
  ReadWholeFile(SeriesIndexPath(site.DiaryPath), bytes);
  const std::vector<int32_t> numbers = DecodeIdFile(bytes);
  std::vector<SeriesRange> ranges;
  for (size_t i = 0; i + 2 < numbers.size(); i += 3) ranges.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
  return ranges;
}

void WriteIndexRanges(const Tree& diary, const std::vector<SeriesRange>& ranges) {
  std::vector<int32_t> numbers;
  for (const SeriesRange& range : ranges) numbers.insert(numbers.end(), {range.First, range.Last, range.SeriesId});
  // The empty folder makes the path relative, as the diary tree expects it.
  diary->Replace(SeriesIndexPath(""), EncodeIdFile(numbers), 0644);
}

// Series records: one being written when its writer stopped is removed with what it
// wrote (the add never said it was saved); a finished one loses the occurrences that
// are gone; the index names exactly the series that have records.
void CheckSeries(const AdminSite& site, const Tree& diary, const std::map<int32_t, FolderContents>& folders,
                 int32_t& highestId, std::vector<Finding>& findings) {
  // Ids of the finished series that have a record; the end of this method measures the index
  // against them.
  std::set<int32_t> recorded;
  std::vector<SeriesRange> ranges = ReadIndexRanges(site);
  for (const auto& entry : fs::directory_iterator(site.DiaryPath)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(SeriesRecordPrefix, 0) != 0 || !entry.is_regular_file()) continue;
    const std::string path = site.DiaryPath + name;
    std::string text;
    ReadWholeFile(path, text);
    const auto record = DecodeSeriesRecord(text);
    // The id inside the record must lead back to this very file name. Otherwise the record could
    // be a misplaced copy, and repairs made by its id would touch another series.
    if (!record || SeriesRecordPath(site.DiaryPath, record->Id) != path) {
      findings.push_back({name + " is not a series record", nullptr});
      continue;
    }
    recorded.insert(record->Id);
    highestId = std::max(highestId, record->Id);
    // Includes the occurrences of unfinished series, so the counter is also compared with ids such
    // a series has already used.
    for (const SeriesOccurrence& occurrence : record->Occurrences) highestId = std::max(highestId, occurrence.EntryId);
    if (!record->Complete) {
      // The closure copies the record and the folder contents but refers to site, so site must
      // live until the repairs have run.
      findings.push_back({"series " + std::to_string(record->Id) + " was not finished when its writer stopped",
                          [=, &site] {
                            for (const SeriesOccurrence& occurrence : record->Occurrences)
                              RemoveEntryEverywhere(diary, folders, occurrence.EntryId);
                            diary->Remove(name);
                          }});
      // The series is to be removed, so its ranges should count as ranges without a record in the
      // last check below.
      recorded.erase(record->Id);
      continue;
    }
    // A copy from which the missing occurrences are taken; the repair writes it in place of the
    // old record.
    SeriesRecord standing = *record;
    std::erase_if(standing.Occurrences,
                  [&](const SeriesOccurrence& occurrence) { return !EntryStands(site, folders, occurrence.EntryId); });
    if (standing.Occurrences.size() != record->Occurrences.size())
      findings.push_back({"series " + std::to_string(record->Id) + " lists occurrences that are gone", [=] {
                            // A series with no occurrence left loses its record altogether; its
                            // index ranges are then found in the next round.
                            if (standing.Occurrences.empty()) diary->Remove(name);
                            else diary->Replace(name, EncodeSeriesRecord(standing), 0644);
                          }});
    for (const SeriesOccurrence& occurrence : record->Occurrences) {
      // Series id and entry id must both fit: a range that covers the entry but belongs to another
      // series does not count.
      const bool indexed = std::any_of(ranges.begin(), ranges.end(), [&](const SeriesRange& range) {
        return range.SeriesId == record->Id && occurrence.EntryId >= range.First && occurrence.EntryId <= range.Last;
      });
      if (!indexed) {
        findings.push_back({"the series index lacks entry " + std::to_string(occurrence.EntryId) + " of series " +
                                std::to_string(record->Id),
                            [=, &site] {
                              // Reads the index again when the repair runs. Several repairs may
                              // add to it in one round, and writing back the ranges from the
                              // search would undo the earlier ones.
                              auto now = ReadIndexRanges(site);
                              // Adds a range of a single entry: entry 512 of series 7 becomes 512,
                              // 512, 7.
                              now.push_back({occurrence.EntryId, occurrence.EntryId, record->Id});
                              WriteIndexRanges(diary, now);
                            }});
      }
    }
  }
  const size_t before = ranges.size();
  // Shortens the local list just to see whether anything would go; the file changes when the
  // repair runs.
  std::erase_if(ranges, [&recorded](const SeriesRange& range) { return !recorded.count(range.SeriesId); });
  if (ranges.size() != before)
    findings.push_back({"the series index names series without a record", [=, &site] {
                          // Also reads afresh, to keep the ranges that earlier repairs of this
                          // round have added.
                          auto now = ReadIndexRanges(site);
                          std::erase_if(now, [&recorded](const SeriesRange& range) { return !recorded.count(range.SeriesId); });
                          WriteIndexRanges(diary, now);
                        }});
}

// Tells whether path is the folder itself or lies below it, after links and ".." are resolved. The
// "/" added to both keeps "/srv/site2" from counting as inside "/srv/site".
bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ignored;
  const std::string canonicalPath = fs::weakly_canonical(path, ignored).string() + "/";
  const std::string canonicalFolder = fs::weakly_canonical(folder, ignored).string() + "/";
  return canonicalPath.rfind(canonicalFolder, 0) == 0;
}

// The web server serves the diary folder and the web root: nothing secret may lie
// there, and no link may lead out of them.
void CheckServedFolders(const AdminSite& site, std::vector<Finding>& findings) {
  const std::vector<std::pair<std::string, std::string>> secrets = {
      {site.AdminPath, "the admin folder"}, {site.Ini, "orvo.ini"}, {site.PasswordFile, "the password file"}};
  // Takes the diary folder and the web root in turn; the web root may be unset and is then left
  // out.
  for (const std::string& served : {site.DiaryPath, site.WebRoot}) {
    if (served.empty()) continue;
    for (const auto& [path, what] : secrets)
      if (!path.empty() && Inside(path, served))
        findings.push_back({what + " " + path + " lies in " + served + ", which the web server serves", nullptr});
    std::error_code error;
    // The iterator does not enter linked folders by default, so a link is reported and what lies
    // behind it is not searched. An error ends the walk of this folder without an exception.
    for (auto it = fs::recursive_directory_iterator(served, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (it->is_symlink())
        findings.push_back({it->path().string() + " is a link in a folder the web server serves", nullptr});
    }
  }
  struct stat info{};
  // lstat: the repair's chmod must never reach the target of a link.
  if (!site.PasswordFile.empty() && lstat(site.PasswordFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & 0007)) {
    // A copy of the path for the repair, which keeps the permissions of owner and group and drops
    // those of others: 0644 becomes 0640.
    const std::string path = site.PasswordFile;
    findings.push_back({"the password file " + path + " may be read by every local user",
                        [=] { SetModeOfRootsFile(path, info.st_mode & 0770); }});
  }
}

// A temporary file ("." name ... ".tmp") that has not changed for minutes was left by a
// writer that was killed: no write takes that long. Looked for in the diary folder, its
// participant folders and the admin folder, without following links.
void CheckLeftoverTemporaries(const AdminSite& site, std::vector<Finding>& findings) {
  const auto now = std::time(nullptr);
  // Searches one folder, without going deeper. An empty relative means the top of the tree.
  const auto staleIn = [&](const Tree& tree, const std::string& relative) {
    const std::string prefix = relative.empty() ? "" : relative + "/";
    for (const std::string& name : tree->List(relative)) {
      // The shortest name that fits is ".x.tmp", with six characters.
      if (name.size() < 6 || name[0] != '.' || !name.ends_with(".tmp")) continue;
      const auto info = tree->Stat(prefix + name);
      if (!info || !S_ISREG(info->st_mode)) continue;
      // A younger file may belong to a write that is still going on, and removing it would make
      // that write fail.
      if (now - info->st_mtime <= std::chrono::duration_cast<std::chrono::seconds>(StaleTemporaryAge).count()) continue;
      findings.push_back({"the temporary file " + tree->Folder() + prefix + name +
                              " was left by a writer that did not finish",
                          [tree, path = prefix + name] { tree->Remove(path); }});
    }
  };
  const Tree diary = std::make_shared<const SiteTree>(site.DiaryPath);
  staleIn(diary, "");
  // Looks one level down, where the participant folders are, and passes over links and plain
  // files.
  for (const std::string& name : diary->List("")) {
    const auto info = diary->Stat(name);
    if (info && S_ISDIR(info->st_mode)) staleIn(diary, name);
  }
  staleIn(std::make_shared<const SiteTree>(site.AdminPath), "");
}

void PrintConfiguration(const AdminSite& site, std::ostream& out) {
  // Shows an empty setting and a missing one alike as "(not set)".
  auto value = [&](const char* section, const char* key) {
    const std::string text = IniReadString(site.Ini, section, key, "");
    return text.empty() ? std::string("(not set)") : text;
  };
  // Loading the users and groups for their counts also tests the sizes of their files: a damaged
  // one throws AdminError here, before any check has begun.
  AdminStore store(site.AdminPath);
  out << "Configuration " << site.Ini << ":\n"
      << "  admin folder    " << site.AdminPath << "\n"
      << "  diary folder    " << site.DiaryPath << "\n"
      << "  password file   " << (site.PasswordFile.empty() ? "(not set)" : site.PasswordFile) << "\n"
      << "  web root        " << (site.WebRoot.empty() ? "(not set)" : site.WebRoot) << "\n"
      << "  server type     " << value("server", "Type") << "\n"
      << "  monitor program " << value("monitor", "Program") << "\n"
      << "  monitor socket  " << value("monitor", "Socket") << "\n"
      << "  require login   " << value("security", "RequireLogin") << "\n"
      << "  time zone       " << value("site", "TimeZone") << "\n"
      << "  site name       " << value("site", "Name") << " (calendar entries' UID domain)\n"
      << "  counter file    " << site.CounterFile << "\n"
      << "  entry counter   " << ReadCounter(site) << "\n"
      << "  users           " << store.LoadUsers().size() << ", groups " << store.LoadGroups().size() << "\n";
  const std::string zone = IniReadString(site.Ini, "site", "TimeZone", "");
  if (zone.empty())
    out << "Warning: [site] TimeZone is not set: calendar feeds use this machine's zone (" << ServerZoneName()
        << "), which may not be the diary's; set it in " << site.Ini << "\n";
  else if (!KnownZone(zone))
    out << "Warning: [site] TimeZone " << zone << " is no zone of this machine's tz database: calendar feeds fail\n";
}

// Gathers all findings in an order that matters: every participant folder is read first, because
// the series and participants checks ask who holds a copy of an entry. highestId grows through
// these steps and is compared with the counter after the last of them. The repairs later run in
// the order in which the findings were added.
std::vector<Finding> FindInconsistencies(const AdminSite& site) {
  std::vector<Finding> findings;
  std::map<int32_t, FolderContents> folders;
  int32_t highestId = 0;
  const Tree diary = std::make_shared<const SiteTree>(site.DiaryPath);
  for (const auto& entry : fs::directory_iterator(site.DiaryPath)) {
    if (!entry.is_directory() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    const auto id = Number(name);
    // Accepts a folder only when its name is exactly the number's usual spelling, so "007" is
    // passed over, and so is "0".
    if (!id || std::to_string(*id) != name || *id == 0) continue;
    const Participant at{diary, name + "/"};
    FolderContents contents = ReadFolder(at.Path());
    CheckMarksAndTexts(at, "participant " + name + ": ", contents, findings);
    for (SpanFinding& span : CheckSpans(at.Path(), "participant " + name + ": "))
      findings.push_back({std::move(span.Text), std::move(span.Repair)});
    // The set is ordered, so its last element is the highest id. This has to come before the move
    // below, which empties contents.
    if (!contents.EntryIds.empty()) highestId = std::max(highestId, *contents.EntryIds.rbegin());
    folders.emplace(*id, std::move(contents));
  }
  // Series first: removing an unfinished one settles its occurrences' texts and marks.
  CheckSeries(site, diary, folders, highestId, findings);
  CheckParticipantsFiles(site, diary, folders, highestId, findings);
  const int32_t counter = ReadCounter(site);
  // With the counter at 500 and entry 512 in the folders, the repair sets the counter to 512. A
  // counter above the highest id is no contradiction, as entries may have been deleted.
  if (counter < highestId) {
    findings.push_back({"the entry counter " + std::to_string(counter) + " is below entry id " +
                            std::to_string(highestId) + ", which is in use",
                        [=] { WriteCounter(site, highestId); }});
  }
  CheckServedFolders(site, findings);
  CheckOwners(site, findings);
  CheckLeftoverTemporaries(site, findings);
  return findings;
}

}  // namespace

// Takes no locks, so the caller must make sure that nobody else is using this site. Returns the
// texts of what could not be mended; an empty list means the last search found nothing.
std::vector<std::string> MendUnusedSite(const AdminSite& site, std::ostream& out) {
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    for (const Finding& finding : FindInconsistencies(site)) {
      // Findings without a repair do not set any, so they cannot keep the rounds going.
      if (!finding.Repair) continue;
      finding.Repair();
      out << "Mended in the restored copy: " << finding.Text << "\n";
      any = true;
    }
    if (!any) break;
  }
  std::vector<std::string> left;
  // Searches once more, because the last repairs may have settled or uncovered something.
  for (const Finding& finding : FindInconsistencies(site)) left.push_back(finding.Text);
  return left;
}

// Prints the configuration, then checks the site with both locks held to the end, so no writer can
// change the files between search, repair and report. Without repair the loop is skipped and every
// finding is listed as found.
int CheckSite(const AdminSite& site, bool repair, std::ostream& out) {
  PrintConfiguration(site, out);
  // The admin lock comes before the store lock, as in BackupSite; taking them in a different order
  // could leave two runs waiting for each other.
  AdminLock adminLock(site.AdminPath);
  StoreWriteLock storeLock(site);
  int mended = 0;
  // One repair can reveal the next (an orphan text removed leaves its participants
  // file naming someone without a copy): mend until nothing more can be.
  for (int round = 0; repair && round < 4; ++round) {
    bool any = false;
    for (const Finding& finding : FindInconsistencies(site)) {
      if (!finding.Repair) continue;
      // Runs before the message, so a repair that throws is not reported as mended; the exception
      // ends the whole check.
      finding.Repair();
      out << "Mended: " << finding.Text << "\n";
      any = true;
      ++mended;
    }
    if (!any) break;
  }
  const std::vector<Finding> left = FindInconsistencies(site);
  for (const Finding& finding : left) out << "Found: " << finding.Text << "\n";
  // Says nothing here when everything found was mended, since the "Mended" lines above have told
  // it.
  if (left.empty() && mended == 0) out << "No inconsistencies found.\n";
  else if (!left.empty() && !repair) out << left.size() << " inconsistencies; \"check --repair\" mends what it can.\n";
  else if (!left.empty()) out << left.size() << " inconsistencies need a person to decide.\n";
  // Returns 0 when nothing is left, even if repairs were needed to get there, and 1 otherwise.
  return left.empty() ? 0 : 1;
}
