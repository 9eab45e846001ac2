// Restore, all or nothing: the archive is unpacked as the site's owner into new folders
// beside the site's (never through a link, within limits), checked, and only then
// swapped in by renames; the old folders go once every swap has succeeded.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "admin/AdminFiles.h"
#include "admin/Maintenance.h"
#include "admin/Privileges.h"
#include "admin/SiteArchive.h"
#include "admin/SiteTree.h"
#include "base/IniFile.h"

namespace {

std::string WithoutSlash(const std::string& path) {
  return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

// One file or folder of the site and its new version beside it, in the same folder.
struct Swap {
  std::string Parent;  // the folder holding both
  std::string Name;    // the site's
  std::string Staged;  // the new one's
  bool Existed = false;  // the site had it when the swaps began
  bool Done = false;
};

Swap Beside(const std::string& path) {
  const auto [parent, name] = SplitLast(WithoutSlash(path));
  return {parent.empty() ? "/" : parent, name, "." + name + ".restore-" + std::to_string(getpid())};
}

// The staged copies, removed again unless they were swapped in; after the swaps they
// hold the site as it was, which goes too.
class Staging {
 public:
  Staging(const AdminSite& site) : admin_(Beside(site.AdminPath)), diary_(Beside(site.DiaryPath)) {
    struct stat owner{};
    if (lstat(site.AdminPath.c_str(), &owner) != 0) throw AdminError("Cannot examine " + site.AdminPath);
    // Root: the new folders lie beside the site's, in folders that belong to root.
    RootStep besideTheSite;
    for (Swap* swap : {&admin_, &diary_}) {
      const SiteTree parent(swap->Parent);
      struct stat info{};
      lstat((WithoutSlash(swap == &admin_ ? site.AdminPath : site.DiaryPath)).c_str(), &info);
      if (mkdirat(parent.Fd(), swap->Staged.c_str(), 0700) != 0)
        throw AdminError("Cannot create " + swap->Parent + "/" + swap->Staged + ": " + std::strerror(errno));
      made_.push_back(swap);
      if (!parent.SetOwner(swap->Staged, owner.st_uid, owner.st_gid) || !parent.SetMode(swap->Staged, info.st_mode & 07777))
        throw AdminError("Cannot hand " + swap->Parent + "/" + swap->Staged + " to the site's owner");
    }
  }
  ~Staging() {
    try {
      RootStep besideTheSite;
      for (Swap* swap : made_) SiteTree(swap->Parent).RemoveTree(swap->Staged);
      for (const Swap& file : files_) SiteTree(file.Parent).Remove(file.Staged);
    } catch (...) {
      // What is left is named ".NAME.restore-PID" beside the site and never served.
    }
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  std::string AdminPath() const { return admin_.Parent + "/" + admin_.Staged + "/"; }
  std::string DiaryPath() const { return diary_.Parent + "/" + diary_.Staged + "/"; }

  // A new version of a file of root's (the settings, the password file) beside it.
  std::string StageRootFile(const std::string& path, const std::string& bytes, mode_t mode, gid_t group) {
    Swap swap = Beside(path);
    RootStep rootsFile;
    const SiteTree parent(swap.Parent);
    files_.push_back(swap);
    parent.Replace(swap.Staged, bytes, mode);
    if (group != static_cast<gid_t>(-1) && !parent.SetOwner(swap.Staged, 0, group))
      throw AdminError("Cannot hand " + path + " to the web server's group");
    return swap.Parent + "/" + swap.Staged;
  }

  // Exchanges every staged copy with the site's; undoes the ones made when one fails.
  void SwapIn() {
    std::vector<Swap*> all = {&admin_, &diary_};
    for (Swap& file : files_) all.push_back(&file);
    RootStep besideTheSite;
    for (Swap* swap : all) swap->Existed = SiteTree(swap->Parent).Stat(swap->Name).has_value();
    for (Swap* swap : all) {
      if (Exchange(*swap, false)) continue;
      const std::string why = std::strerror(errno);
      for (Swap* done : all)
        if (done->Done) Exchange(*done, true);
      throw AdminError("Cannot put " + swap->Parent + "/" + swap->Name + " in place (" + why +
                       "); the site is as it was");
    }
  }

 private:
  // Swaps the two names (back, with undo); a site file that did not exist is put in place.
  static bool Exchange(Swap& swap, bool undo) {
    const SiteTree parent(swap.Parent);
    const char* from = undo ? swap.Name.c_str() : swap.Staged.c_str();
    const char* to = undo ? swap.Staged.c_str() : swap.Name.c_str();
    const unsigned how = swap.Existed ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(parent.Fd(), from, parent.Fd(), to, how) != 0) return false;
    swap.Done = !undo;
    fsync(parent.Fd());
    return true;
  }

  Swap admin_, diary_;
  std::vector<Swap> files_;
  std::vector<Swap*> made_;
};

struct Unpacked {
  std::optional<std::string> Settings;   // orvo.ini of the archive
  std::optional<std::string> Passwords;  // htpasswd
  int64_t Files = 0;
};

class Unpacker {
 public:
  Unpacker(int fd, const std::string& from, const ArchiveLimits& limits)
      : a_(archive_read_new(), archive_read_free), from_(from), limits_(limits) {
    archive_read_support_filter_gzip(a_.get());
    archive_read_support_format_tar(a_.get());
    if (archive_read_open_fd(a_.get(), fd, ArchiveChunk) != ARCHIVE_OK) ThrowArchiveError(a_.get(), from + " is no backup");
  }

  Unpacked Into(const AdminSite& site, const SiteTree& admin, const SiteTree& diary) {
    Unpacked unpacked;
    archive_entry* entry = nullptr;
    int64_t members = 0;
    for (int status; (status = archive_read_next_header(a_.get(), &entry)) != ARCHIVE_EOF;) {
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) ThrowArchiveError(a_.get(), "Cannot read " + from_);
      if (++members > limits_.Members)
        throw AdminError(from_ + " holds more than " + std::to_string(limits_.Members) + " members");
      const std::string name = NameOf(entry);
      const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
      if (!folder && (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr))
        throw AdminError(from_ + " holds " + name + ", which is no file or folder (links are refused)");
      if (archive_entry_size(entry) > limits_.MemberBytes)
        throw AdminError(from_ + ": " + name + " is larger than " + std::to_string(limits_.MemberBytes) + " bytes");
      const mode_t mode = archive_entry_perm(entry) & 0755;
      if (name == SettingsMember && !folder) {
        unpacked.Settings = ReadInMemory(name, limits_.SettingsBytes);
      } else if (name == PasswordMember && !folder) {
        unpacked.Passwords = ReadInMemory(name, limits_.MemberBytes);
      } else if (name + "/" == AdminPrefix || name + "/" == DiaryPrefix) {
        continue;  // the folders themselves are the new ones
      } else if (const auto relative = Below(name, AdminPrefix)) {
        if (!IsMachineFile(site, *relative)) unpacked.Files += Put(admin, *relative, folder, mode);
      } else if (const auto inDiary = Below(name, DiaryPrefix)) {
        unpacked.Files += Put(diary, *inDiary, folder, mode);
      } else {
        throw AdminError("The archive holds " + name + ", which is no part of a diary site");
      }
    }
    return unpacked;
  }

 private:
  std::string NameOf(archive_entry* entry) const {
    const char* raw = archive_entry_pathname(entry);
    std::string name = raw != nullptr ? raw : "";
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (name.size() > 1024 || !IsPlainRelative(name))
      throw AdminError(from_ + " holds the name \"" + name + "\", which could lead out of the site");
    return name;
  }

  void Count(size_t bytes, int64_t& member, const std::string& name, int64_t memberLimit) {
    member += static_cast<int64_t>(bytes);
    total_ += static_cast<int64_t>(bytes);
    if (member > memberLimit)
      throw AdminError(from_ + ": " + name + " is larger than " + std::to_string(memberLimit) + " bytes");
    if (total_ > limits_.TotalBytes)
      throw AdminError(from_ + " unpacks to more than " + std::to_string(limits_.TotalBytes) + " bytes");
  }

  std::string ReadInMemory(const std::string& name, int64_t limit) {
    std::string bytes;
    std::string buffer(ArchiveChunk, '\0');
    int64_t member = 0;
    for (la_ssize_t got; (got = archive_read_data(a_.get(), buffer.data(), buffer.size())) != 0;) {
      if (got < 0) ThrowArchiveError(a_.get(), "Cannot read " + name + " of " + from_);
      Count(static_cast<size_t>(got), member, name, limit);
      bytes.append(buffer.data(), static_cast<size_t>(got));
    }
    return bytes;
  }

  int Put(const SiteTree& tree, const std::string& relative, bool folder, mode_t mode) {
    if (folder) {
      tree.MakeFolders(relative, mode | 0700);
      return 0;
    }
    const auto [parent, name] = SplitLast(relative);
    if (!parent.empty()) tree.MakeFolders(parent, 0755);
    const UniqueFd file(tree.Open(relative, O_WRONLY | O_CREAT | O_EXCL, mode | 0600));
    if (!file.Valid())
      throw AdminError("Cannot unpack " + relative + " into " + tree.Folder() + ": " + std::strerror(errno) +
                       (errno == EEXIST ? " (the archive holds it twice)" : ""));
    std::string buffer(ArchiveChunk, '\0');
    int64_t member = 0;
    for (la_ssize_t got; (got = archive_read_data(a_.get(), buffer.data(), buffer.size())) != 0;) {
      if (got < 0) ThrowArchiveError(a_.get(), "Cannot read " + relative + " of " + from_);
      Count(static_cast<size_t>(got), member, relative, limits_.MemberBytes);
      if (!WriteAll(file.Get(), std::string(buffer.data(), static_cast<size_t>(got))))
        throw AdminError("Cannot write " + tree.Folder() + relative + ": " + std::strerror(errno));
    }
    if (fchmod(file.Get(), mode | 0600) != 0) throw AdminError("Cannot set the mode of " + tree.Folder() + relative);
    return 1;
  }

  std::unique_ptr<archive, decltype(&archive_read_free)> a_;
  std::string from_;
  ArchiveLimits limits_;
  int64_t total_ = 0;
};

UniqueFd OpenBackup(const std::string& from) {
  // Root: the archive is the administrator's file, wherever they keep it.
  RootStep administratorsFile;
  UniqueFd fd(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) throw AdminError("There is no backup " + from + ": " + std::strerror(errno));
  return fd;
}

// The new settings file: this machine's keys as they are, the [site] settings of the
// backup, and the counter where the site keeps it there.
std::string NewSettings(const AdminSite& site, const IniFile& archived, int32_t counter) {
  IniFile ini = IniFile::ReadStrict(site.Ini);
  for (const char* key : SiteKeys)
    if (const auto value = archived.Find("site", key)) ini.Set("site", key, *value);
  if (site.CounterFile == site.Ini) ini.Set("ids", "LastEntry", std::to_string(counter));
  return ini.Text();
}

std::string NewCounterFile(const AdminSite& site, int32_t counter) {
  IniFile ini = IniFile::ReadStrict(site.CounterFile);
  ini.Set("ids", "LastEntry", std::to_string(counter));
  return ini.Text();
}

// Runtime files of the admin folder that the running site holds open: the new folder
// gets the same ones (links to them), so the monitor and the held locks stay one.
void CarryRuntimeFiles(const AdminSite& site, const SiteTree& admin, const SiteTree& staged) {
  std::vector<std::string> names = {"store.lock", "diaryadmin.lock"};
  const std::string socket = IniReadString(site.Ini, "monitor", "Socket", site.AdminPath + "diarymon.sock");
  if (const auto inAdmin = Below(socket, site.AdminPath); inAdmin && inAdmin->find('/') == std::string::npos)
    names.push_back(*inAdmin);
  for (const std::string& name : names) {
    if (!admin.Stat(name)) continue;
    staged.Remove(name);
    if (linkat(admin.Fd(), name.c_str(), staged.Fd(), name.c_str(), 0) != 0)
      throw AdminError("Cannot carry " + site.AdminPath + name + " over: " + std::strerror(errno));
  }
}

}  // namespace

int RestoreSite(const AdminSite& site, const std::string& from, bool force, std::ostream& out,
                const ArchiveLimits& limits) {
  const UniqueFd archiveFile = OpenBackup(from);
  const auto iniInAdmin = Below(site.Ini, site.AdminPath);
  const auto counterInAdmin = Below(site.CounterFile, site.AdminPath);
  if (!counterInAdmin && site.CounterFile != site.Ini)
    throw AdminError("The entry counter " + site.CounterFile + " lies outside the admin folder: restore cannot swap it");

  AdminLock adminLock(site.AdminPath);
  StoreWriteLock storeLock(site);
  Staging staging(site);
  const SiteTree stagedAdmin(staging.AdminPath());
  const SiteTree stagedDiary(staging.DiaryPath());
  const Unpacked unpacked = Unpacker(archiveFile.Get(), from, limits).Into(site, stagedAdmin, stagedDiary);
  if (!unpacked.Settings) throw AdminError(from + " is no diary backup: it holds no orvo.ini");

  const IniFile archived = IniFile::OfText(*unpacked.Settings);
  const int32_t backupCounter = archived.Integer("ids", "LastEntry", 0);
  const int32_t current = ReadCounter(site);
  if (current > backupCounter && !force)
    throw AdminError("The site has handed out entry ids up to " + std::to_string(current) + ", the backup only up to " +
                     std::to_string(backupCounter) + ": entries made since the backup would be lost (--force restores anyway)");
  // Ids handed out since stay used: old links and pages can never name a new entry.
  const int32_t counter = std::max(current, backupCounter);

  AdminSite staged = site;
  staged.AdminPath = staging.AdminPath();
  staged.DiaryPath = staging.DiaryPath();
  staged.PasswordFile.clear();
  staged.WebRoot.clear();
  const std::string settings = NewSettings(site, archived, counter);
  if (iniInAdmin) {
    stagedAdmin.Replace(*iniInAdmin, settings, 0644);
    staged.Ini = staged.AdminPath + *iniInAdmin;
  } else {
    staged.Ini = staging.StageRootFile(site.Ini, settings, 0644, static_cast<gid_t>(-1));
  }
  if (counterInAdmin && site.CounterFile != site.Ini) stagedAdmin.Replace(*counterInAdmin, NewCounterFile(site, counter), 0644);
  staged.CounterFile = site.CounterFile == site.Ini ? staged.Ini : staged.AdminPath + *counterInAdmin;

  const std::vector<std::string> unmendable = MendUnusedSite(staged, out);
  if (!unmendable.empty()) {
    std::string list;
    for (const std::string& finding : unmendable) list += "\n  " + finding;
    throw AdminError(from + " does not make a sound site; nothing was restored:" + list);
  }
  if (unpacked.Passwords && !site.PasswordFile.empty()) {
    struct stat diary{};
    stat(site.DiaryPath.c_str(), &diary);
    staging.StageRootFile(site.PasswordFile, *unpacked.Passwords, 0640,
                          RunningAsRoot() || ActingForRoot() ? diary.st_gid : static_cast<gid_t>(-1));
  }
  syncfs(stagedAdmin.Fd());
  {
    // Root: lock files older versions made as root are linked as they are.
    RootStep runtimeFiles;
    CarryRuntimeFiles(site, SiteTree(site.AdminPath), stagedAdmin);
  }
  staging.SwapIn();
  out << "Restored " << unpacked.Files << " files from " << from << "; entry counter " << counter << "\n";
  return 0;
}
