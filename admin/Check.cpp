#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "admin/AdminFiles.h"
#include "admin/CheckSpans.h"
#include "admin/Maintenance.h"
#include "base/IniFile.h"
#include "base/Ascii.h"
#include "base/Numbers.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/store/StoreLayout.h"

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

std::optional<int32_t> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
  return TextToInteger(text);
}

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
    parts.push_back(stem.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const bool dayNote = note && parts.size() == 4 && parts[1] == "day";
  if (parts.size() != (dayNote ? 4u : 3u)) return std::nullopt;
  const auto year = Number(parts[0]);
  const auto where = Number(parts[dayNote ? 2 : 1]);
  const auto id = Number(parts.back());
  if (!year || !where || !id || *where < 0 || *where >= (dayNote ? LayoutDaysPerYear : SlotsPerYear)) return std::nullopt;
  file.Year = *year;
  file.Slot = dayNote ? -1 : *where;
  file.EntryId = *id;
  return file;
}

using SlotKey = std::pair<int32_t, int32_t>;  // year, slot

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
      if (const auto year = Number(name.substr(4, name.size() - 8))) contents.Years.push_back(*year);
      continue;
    }
    const auto text = ParseTextFileName(name);
    if (!text) {
      if (const auto spanId = SpanEntryIdOfName(name)) contents.EntryIds.insert(*spanId);
      continue;
    }
    contents.EntryIds.insert(text->EntryId);
    if (text->Slot < 0) continue;
    (text->Appointment ? contents.Appointments : contents.TimedNotes)[{text->Year, text->Slot}].push_back(name);
  }
  std::sort(contents.Years.begin(), contents.Years.end());
  return contents;
}

std::string YearFile(const std::string& folder, int32_t year) { return folder + "year" + std::to_string(year) + ".bin"; }

// Takes away a start mark and the continuation marks of its run, into the next year.
void ClearRun(const std::string& folder, int32_t year, int32_t slot) {
  std::string bytes;
  ReadWholeFile(YearFile(folder, year), bytes);
  Position position = PositionOfSlot(slot);
  ClearSlotMark(bytes, position, SlotMark::Start);
  for (int32_t next = slot + 1;; ++next) {
    if (next == SlotsPerYear) {
      ReplaceFile(YearFile(folder, year), bytes, 0644);
      ++year;
      next = 0;
      if (!ReadWholeFile(YearFile(folder, year), bytes)) return;
    }
    position = PositionOfSlot(next);
    if (!DecodeSlot(bytes, position).Continues) break;
    ClearSlotMark(bytes, position, SlotMark::Continuation);
  }
  ReplaceFile(YearFile(folder, year), bytes, 0644);
}

void ClearNoteMark(const std::string& folder, int32_t year, int32_t slot) {
  std::string bytes;
  ReadWholeFile(YearFile(folder, year), bytes);
  ClearSlotMark(bytes, PositionOfSlot(slot), SlotMark::Note);
  ReplaceFile(YearFile(folder, year), bytes, 0644);
}

void CheckMarksAndTexts(const std::string& folder, const std::string& label, const FolderContents& contents,
                        std::vector<Finding>& findings) {
  std::set<SlotKey> starts, notes;
  for (const int32_t year : contents.Years) {
    std::string bytes;
    ReadWholeFile(YearFile(folder, year), bytes);
    if (bytes.size() != static_cast<size_t>(YearFileSize))
      findings.push_back({label + "year" + std::to_string(year) + ".bin has " + std::to_string(bytes.size()) +
                              " bytes, not " + std::to_string(YearFileSize),
                          nullptr});
    for (int32_t slot = 0; slot < SlotsPerYear; ++slot) {
      const SlotFlags flags = DecodeSlot(bytes, PositionOfSlot(slot));
      const std::string where = "year " + std::to_string(year) + " slot " + std::to_string(slot);
      if (flags.Start) {
        starts.insert({year, slot});
        if (!contents.Appointments.count({year, slot}))
          findings.push_back({label + "an appointment mark without its text at " + where,
                              [=] { ClearRun(folder, year, slot); }});
      }
      if (flags.Note) {
        notes.insert({year, slot});
        if (!contents.TimedNotes.count({year, slot}))
          findings.push_back({label + "a note mark without its text at " + where,
                              [=] { ClearNoteMark(folder, year, slot); }});
      }
    }
  }
  // A text without its mark is what an interrupted action leaves: nobody can see it.
  for (const auto& [texts, marks] : {std::pair{&contents.Appointments, &starts}, std::pair{&contents.TimedNotes, &notes}})
    for (const auto& [key, names] : *texts)
      if (!marks->count(key))
        for (const std::string& name : names)
          findings.push_back({label + name + " has no mark in its year file", [=] { DeleteFile(folder + name); }});
}

void CheckParticipantsFiles(const AdminSite& site, const std::map<int32_t, FolderContents>& folders,
                            int32_t& highestId, std::vector<Finding>& findings) {
  for (const auto& entry : fs::directory_iterator(site.DiaryPath)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("entry_", 0) != 0 || !entry.is_regular_file()) continue;
    const std::string path = site.DiaryPath + name;
    const auto id = EntryIdFromFileName(name);
    if (!id) continue;
    highestId = std::max(highestId, *id);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".temp") == 0) {
      findings.push_back({name + " is left over from an interrupted change", [=] { DeleteFile(path); }});
      continue;
    }
    std::string bytes;
    ReadWholeFile(path, bytes);
    const std::vector<int32_t> ids = DecodeIdFile(bytes);
    std::vector<int32_t> holders;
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
    if (holders.size() != ids.size()) {
      // One repair per file: rewrite it with the participants who hold a copy.
      findings.back().Repair = [=] { ReplaceFile(path, EncodeIdFile(holders), 0644); };
    }
  }
}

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
  for (const std::string& served : {site.DiaryPath, site.WebRoot}) {
    if (served.empty()) continue;
    for (const auto& [path, what] : secrets)
      if (!path.empty() && Inside(path, served))
        findings.push_back({what + " " + path + " lies in " + served + ", which the web server serves", nullptr});
    std::error_code error;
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
    const std::string path = site.PasswordFile;
    findings.push_back({"the password file " + path + " may be read by every local user",
                        [=] { chmod(path.c_str(), info.st_mode & 0770); }});
  }
}

void PrintConfiguration(const AdminSite& site, std::ostream& out) {
  auto value = [&](const char* section, const char* key) {
    const std::string text = IniReadString(site.Ini, section, key, "");
    return text.empty() ? std::string("(not set)") : text;
  };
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
      << "  entry counter   " << IniReadInteger(site.Ini, "ids", "LastEntry", 0) << "\n"
      << "  users           " << store.LoadUsers().size() << ", groups " << store.LoadGroups().size() << "\n";
}

std::vector<Finding> FindInconsistencies(const AdminSite& site) {
  std::vector<Finding> findings;
  std::map<int32_t, FolderContents> folders;
  int32_t highestId = 0;
  for (const auto& entry : fs::directory_iterator(site.DiaryPath)) {
    if (!entry.is_directory() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    const auto id = Number(name);
    if (!id || std::to_string(*id) != name || *id == 0) continue;
    const std::string folder = site.DiaryPath + name + "/";
    FolderContents contents = ReadFolder(folder);
    CheckMarksAndTexts(folder, "participant " + name + ": ", contents, findings);
    for (SpanFinding& span : CheckSpans(folder, "participant " + name + ": "))
      findings.push_back({std::move(span.Text), std::move(span.Repair)});
    if (!contents.EntryIds.empty()) highestId = std::max(highestId, *contents.EntryIds.rbegin());
    folders.emplace(*id, std::move(contents));
  }
  CheckParticipantsFiles(site, folders, highestId, findings);
  const int32_t counter = IniReadInteger(site.Ini, "ids", "LastEntry", 0);
  if (counter < highestId) {
    const std::string ini = site.Ini;
    findings.push_back({"the entry counter " + std::to_string(counter) + " is below entry id " +
                            std::to_string(highestId) + ", which is in use",
                        [=] { IniWriteString(ini, "ids", "LastEntry", std::to_string(highestId)); }});
  }
  CheckServedFolders(site, findings);
  return findings;
}

}  // namespace

int CheckSite(const AdminSite& site, bool repair, std::ostream& out) {
  PrintConfiguration(site, out);
  AdminLock adminLock(site.AdminPath);
  StoreWriteLock storeLock(site);
  int mended = 0;
  // One repair can reveal the next (an orphan text removed leaves its participants
  // file naming someone without a copy): mend until nothing more can be.
  for (int round = 0; repair && round < 4; ++round) {
    bool any = false;
    for (const Finding& finding : FindInconsistencies(site)) {
      if (!finding.Repair) continue;
      finding.Repair();
      out << "Mended: " << finding.Text << "\n";
      any = true;
      ++mended;
    }
    if (!any) break;
  }
  const std::vector<Finding> left = FindInconsistencies(site);
  for (const Finding& finding : left) out << "Found: " << finding.Text << "\n";
  if (left.empty() && mended == 0) out << "No inconsistencies found.\n";
  else if (!left.empty() && !repair) out << left.size() << " inconsistencies; \"check --repair\" mends what it can.\n";
  else if (!left.empty()) out << left.size() << " inconsistencies need a person to decide.\n";
  return left.empty() ? 0 : 1;
}
