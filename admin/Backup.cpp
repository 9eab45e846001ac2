#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "admin/AdminFiles.h"
#include "admin/Maintenance.h"
#include "admin/TarArchive.h"
#include "base/IniFile.h"

namespace fs = std::filesystem;

namespace {

const char* const IniMember = "orvo.ini";
const char* const PasswordMember = "htpasswd";
const std::string AdminPrefix = "admin/";
const std::string DiaryPrefix = "diary/";

// Files of the admin folder that belong to the running site, not to its data.
bool IsRuntimeFile(const std::string& relative) {
  return relative.size() > 5 && relative.compare(relative.size() - 5, 5, ".lock") == 0;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return fs::weakly_canonical(a, ignored) == fs::weakly_canonical(b, ignored);
}

// The regular files (and, with folders, the folders) under root, by relative name.
// Links are not followed: a backup holds only what the site itself is made of.
std::vector<std::pair<std::string, bool>> Walk(const std::string& root, bool folders) {
  std::vector<std::pair<std::string, bool>> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto status = it->symlink_status();
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (fs::is_directory(status) && folders) found.push_back({relative, true});
    if (fs::is_regular_file(status)) found.push_back({relative, false});
  }
  std::sort(found.begin(), found.end());
  return found;
}

mode_t ModeOf(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0644;
}

ArchiveMember FileMember(const std::string& name, const std::string& path) {
  ArchiveMember member;
  member.Name = name;
  member.Mode = ModeOf(path);
  if (!ReadWholeFile(path, member.Bytes)) throw AdminError(path + " vanished during the backup");
  return member;
}

bool IsSiteFileOutside(const AdminSite& site, const std::string& path) {
  return SamePath(path, site.Ini) || (!site.PasswordFile.empty() && SamePath(path, site.PasswordFile));
}

std::vector<ArchiveMember> CollectSite(const AdminSite& site) {
  std::vector<ArchiveMember> members;
  members.push_back(FileMember(IniMember, site.Ini));
  std::string ignored;
  if (!site.PasswordFile.empty() && ReadWholeFile(site.PasswordFile, ignored))
    members.push_back(FileMember(PasswordMember, site.PasswordFile));
  for (const auto& [relative, folder] : Walk(site.AdminPath, false)) {
    if (IsRuntimeFile(relative) || IsSiteFileOutside(site, site.AdminPath + relative)) continue;
    members.push_back(FileMember(AdminPrefix + relative, site.AdminPath + relative));
  }
  for (const auto& [relative, folder] : Walk(site.DiaryPath, true)) {
    if (IsSiteFileOutside(site, site.DiaryPath + relative)) continue;
    if (!folder) {
      members.push_back(FileMember(DiaryPrefix + relative, site.DiaryPath + relative));
      continue;
    }
    ArchiveMember member;
    member.Name = DiaryPrefix + relative;
    member.Folder = true;
    member.Mode = ModeOf(site.DiaryPath + relative);
    members.push_back(member);
  }
  return members;
}

int32_t CounterOfIniText(const AdminSite& site, const std::string& text) {
  // The ini reader works on files: read the archived copy from a file of its own.
  const std::string scratch = site.AdminPath + ".restore-orvo.ini";
  ReplaceFile(scratch, text, 0600);
  const int32_t counter = IniReadInteger(scratch, "ids", "LastEntry", 0);
  DeleteFile(scratch);
  return counter;
}

void MakeFolder(const std::string& path, mode_t mode, const AdminSite& site) {
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(path, error))) return;
  if (!fs::create_directory(path, error) || error)
    throw AdminError("Cannot create the folder " + path + ": " + error.message());
  chmod(path.c_str(), mode);
  HandOver(path, site.DiaryPath, false);
}

// Where a member goes on this site; empty for a member this site keeps for itself.
std::string TargetOf(const AdminSite& site, const std::string& name) {
  if (name == PasswordMember) return site.PasswordFile;
  if (name.rfind(AdminPrefix, 0) == 0) {
    const std::string relative = name.substr(AdminPrefix.size());
    return IsRuntimeFile(relative) ? "" : site.AdminPath + relative;
  }
  if (name.rfind(DiaryPrefix, 0) == 0) return site.DiaryPath + name.substr(DiaryPrefix.size());
  throw AdminError("The archive holds " + name + ", which is no part of a diary site");
}

void PutBack(const AdminSite& site, const ArchiveMember& member, std::set<std::string>& restored) {
  const std::string target = TargetOf(site, member.Name);
  if (target.empty()) return;
  restored.insert(fs::path(target).lexically_normal().string());
  if (member.Folder) {
    MakeFolder(target, member.Mode | 0700, site);
    return;
  }
  MakeFolder(fs::path(target).parent_path().string(), 0755, site);
  ReplaceFile(target, member.Bytes, member.Mode | 0600);
  HandOver(target, site.DiaryPath, member.Name == PasswordMember);
}

// Store and admin files made after the backup would contradict the restored ones.
int RemoveLaterFiles(const AdminSite& site, const std::set<std::string>& restored) {
  int removed = 0;
  for (const auto& [root, keepRuntime] : {std::pair{site.AdminPath, true}, std::pair{site.DiaryPath, false}}) {
    for (const auto& [relative, folder] : Walk(root, false)) {
      const std::string path = fs::path(root + relative).lexically_normal().string();
      if (restored.count(path) || (keepRuntime && IsRuntimeFile(relative)) || IsSiteFileOutside(site, path)) continue;
      DeleteFile(path);
      ++removed;
    }
  }
  return removed;
}

}  // namespace

int BackupSite(const AdminSite& site, const std::string& to, std::ostream& out) {
  std::vector<ArchiveMember> members;
  int32_t counter = 0;
  {
    AdminLock adminLock(site.AdminPath);
    StoreWriteLock storeLock(site);
    members = CollectSite(site);
    counter = IniReadInteger(site.Ini, "ids", "LastEntry", 0);
  }
  ReplaceFile(to, Compress(EncodeTar(members)), 0600);
  const auto files = std::count_if(members.begin(), members.end(), [](const ArchiveMember& m) { return !m.Folder; });
  out << "Backed up " << files << " files of the site " << site.Ini << " (entry counter " << counter << ") to " << to
      << "\n";
  return 0;
}

int RestoreSite(const AdminSite& site, const std::string& from, bool force, std::ostream& out) {
  std::string compressed;
  if (!ReadWholeFile(from, compressed)) throw AdminError("There is no backup " + from);
  const std::vector<ArchiveMember> members = DecodeTar(Decompress(compressed));
  const auto ini = std::find_if(members.begin(), members.end(),
                                [](const ArchiveMember& m) { return m.Name == IniMember && !m.Folder; });
  if (ini == members.end()) throw AdminError(from + " is no diary backup: it holds no orvo.ini");
  for (const ArchiveMember& member : members)
    if (member.Name != IniMember) TargetOf(site, member.Name);

  AdminLock adminLock(site.AdminPath);
  StoreWriteLock storeLock(site);
  const int32_t archived = CounterOfIniText(site, ini->Bytes);
  const int32_t current = IniReadInteger(site.Ini, "ids", "LastEntry", 0);
  if (current > archived && !force)
    throw AdminError("The site has handed out entry ids up to " + std::to_string(current) + ", the backup only up to " +
                     std::to_string(archived) + ": entries made since the backup would be lost (--force restores anyway)");
  std::set<std::string> restored;
  for (const ArchiveMember& member : members)
    if (member.Name != IniMember) PutBack(site, member, restored);
  const int removed = RemoveLaterFiles(site, restored);
  // Ids handed out since stay used: old links and pages can never name a new entry.
  IniWriteString(site.Ini, "ids", "LastEntry", std::to_string(std::max(current, archived)));
  HandOver(site.Ini, site.DiaryPath, false);
  out << "Restored " << restored.size() << " files and folders from " << from << "; removed " << removed
      << " files made after the backup; entry counter " << std::max(current, archived) << "\n";
  return 0;
}
