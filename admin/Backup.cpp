/*
 * Writes a whole site into one gzip-compressed tar archive. BackupSite opens a temporary file
 * beside the target, takes the admin lock and then the store lock, and sends the settings, the
 * password file if there is one, the admin folder and the diary folder through one ArchiveWriter.
 * The archive must be finished before the file is completed, since completing syncs it and renames
 * it over the target. If anything throws on the way, the temporary file is removed and an older
 * archive under the target name stays as it was.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "admin/AdminFiles.h"
#include "admin/Maintenance.h"
#include "admin/Privileges.h"
#include "admin/SiteArchive.h"
#include "admin/SiteTree.h"
#include "base/IniFile.h"

namespace {

class ArchiveWriter {
 public:
  // The descriptor stays the caller's: libarchive does not close one given to
  // archive_write_open_fd, so ArchiveFile can still sync it afterwards.
  explicit ArchiveWriter(int fd) : a_(archive_write_new(), archive_write_free) {
    if (archive_write_add_filter_gzip(a_.get()) != ARCHIVE_OK || archive_write_set_format_pax_restricted(a_.get()) != ARCHIVE_OK ||
        archive_write_open_fd(a_.get(), fd) != ARCHIVE_OK)
      ThrowArchiveError(a_.get(), "Cannot start the archive");
  }
  void AddFolder(const std::string& name, mode_t mode) { Header(name, AE_IFDIR, mode, 0); }
  void AddBytes(const std::string& name, const std::string& bytes, mode_t mode) {
    Header(name, AE_IFREG, mode, static_cast<int64_t>(bytes.size()));
    if (!bytes.empty() && archive_write_data(a_.get(), bytes.data(), bytes.size()) < 0)
      ThrowArchiveError(a_.get(), "Cannot write " + name);
  }
  // The file open on fd, streamed in pieces.
  void AddFile(const std::string& name, int fd, const struct stat& info) {
    // The header states the size before the data, so exactly that many bytes have to follow.
    Header(name, AE_IFREG, info.st_mode, info.st_size);
    std::string buffer(ArchiveChunk, '\0');
    // Reads no further than the announced size, so bytes appended meanwhile are left out. A file
    // that became shorter makes read return 0 and ends the backup, because the entry could not be
    // filled.
    for (int64_t left = info.st_size; left > 0;) {
      const ssize_t got = read(fd, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, ArchiveChunk)));
      if (got <= 0) throw AdminError(name + " changed or failed during the backup: " + std::strerror(errno));
      if (archive_write_data(a_.get(), buffer.data(), static_cast<size_t>(got)) < 0)
        ThrowArchiveError(a_.get(), "Cannot write " + name);
      left -= got;
    }
  }
  // Writes what the gzip filter still holds and the end of the archive. Freeing the writer would
  // close it too, but could not report a failed write.
  void Finish() {
    if (archive_write_close(a_.get()) != ARCHIVE_OK) ThrowArchiveError(a_.get(), "Cannot finish the archive");
  }

 private:
  void Header(const std::string& name, unsigned type, mode_t mode, int64_t size) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), type);
    // Keeps the nine permission bits and drops the file type and set-id bits that st_mode may
    // carry.
    archive_entry_set_perm(entry.get(), mode & 0777);
    archive_entry_set_size(entry.get(), size);
    // Entries carry the time of the backup, not the time the file was last changed.
    archive_entry_set_mtime(entry.get(), time(nullptr), 0);
    if (archive_write_header(a_.get(), entry.get()) != ARCHIVE_OK) ThrowArchiveError(a_.get(), "Cannot write " + name);
  }
  std::unique_ptr<archive, decltype(&archive_write_free)> a_;
};

// Every folder and regular file below relative, links left out: a backup holds only
// what the site itself is made of.
int AddTree(ArchiveWriter& writer, const SiteTree& tree, const std::string& relative, const std::string& prefix,
            const std::function<bool(const std::string&)>& skip) {
  int files = 0;
  for (const std::string& name : tree.List(relative)) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    // Asked before the path is looked up, so skipping a folder leaves out everything below it.
    if (skip(path)) continue;
    const auto info = tree.Stat(path);
    if (!info) continue;  // gone since it was listed (a page replaced)
    if (S_ISDIR(info->st_mode)) {
      writer.AddFolder(prefix + path, info->st_mode);
      files += AddTree(writer, tree, path, prefix, skip);
    } else if (S_ISREG(info->st_mode)) {
      const UniqueFd file(tree.Open(path, O_RDONLY));
      // Size and mode come from the opened descriptor, not from the earlier Stat: if another file
      // took the name in between, the header still fits the bytes that are read.
      struct stat opened{};
      if (!file.Valid() || fstat(file.Get(), &opened) != 0) {
        if (errno == ENOENT) continue;
        throw AdminError("Cannot read " + tree.Folder() + path + ": " + std::strerror(errno));
      }
      writer.AddFile(prefix + path, file.Get(), opened);
      ++files;
    }
  }
  return files;
}

// Builds a small ini text with the counter and those SiteKeys that are set in [site]; other
// settings of the ini file are not carried over. The counter is passed in because it may live in a
// separate file.
std::string SettingsText(const AdminSite& site, int32_t counter) {
  const IniFile ini = IniFile::Read(site.Ini);
  IniFile settings = IniFile::OfText("");
  settings.Set("ids", "LastEntry", std::to_string(counter));
  for (const char* key : SiteKeys)
    if (const auto value = ini.Find("site", key)) settings.Set("site", key, *value);
  return settings.Text();
}

// A new file beside to, renamed over it when complete.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& to) : to_(to), temporary_(to + ".new-" + std::to_string(getpid())) {
    // Root: the archive is the administrator's file, wherever they keep it.
    RootStep administratorsFile;
    // O_EXCL refuses a name that already exists, and 0600 keeps the archive to its owner, as it
    // can contain the password file.
    fd_.Reset(open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd_.Valid()) throw AdminError("Cannot create " + temporary_ + ": " + std::strerror(errno));
  }
  ~ArchiveFile() {
    if (done_) return;
    RootStep administratorsFile;
    unlink(temporary_.c_str());
  }
  int Fd() const { return fd_.Get(); }
  void Complete() {
    RootStep administratorsFile;
    // The order matters: the data reaches the disk before the new name does, so a crash cannot
    // leave the target name on a half-written archive. If one step fails, done_ stays false and
    // the destructor removes the temporary file.
    if (fsync(fd_.Get()) != 0 || !fd_.Close() || rename(temporary_.c_str(), to_.c_str()) != 0)
      throw AdminError("Cannot write " + to_ + ": " + std::strerror(errno));
    done_ = true;
  }

 private:
  std::string to_, temporary_;
  UniqueFd fd_;
  bool done_ = false;
};

}  // namespace

// Uses the ini file itself when the site has no separate counter file, and 0 when the key is
// missing.
int32_t ReadCounter(const AdminSite& site) {
  return IniReadIntegerStrict(site.CounterFile.empty() ? site.Ini : site.CounterFile, "ids", "LastEntry", 0);
}

int BackupSite(const AdminSite& site, const std::string& to, std::ostream& out) {
  // Created before the locks are taken, so a target that cannot be written fails without holding
  // up the site.
  ArchiveFile file(to);
  int files = 0;
  int32_t counter = 0;
  {
    // Both locks last until the closing brace, so the counter and the two folders belong to the
    // same state of the site. They are released before the archive is synced and renamed, which
    // needs nothing from the site.
    AdminLock adminLock(site.AdminPath);
    StoreWriteLock storeLock(site);
    counter = ReadCounter(site);
    ArchiveWriter writer(file.Fd());
    writer.AddBytes(SettingsMember, SettingsText(site, counter), 0600);
    if (!site.PasswordFile.empty()) {
      // The password file is read as the site's owner's group may read it.
      if (const auto passwords = ReadWholeFile(site.PasswordFile)) writer.AddBytes(PasswordMember, *passwords, 0640);
    }
    const SiteTree admin(site.AdminPath);
    const SiteTree diary(site.DiaryPath);
    files += AddTree(writer, admin, "", AdminPrefix, [&](const std::string& path) { return IsMachineFile(site, path); });
    files += AddTree(writer, diary, "", DiaryPrefix, [](const std::string&) { return false; });
    writer.Finish();
  }
  file.Complete();
  // Reports the files of both trees plus one, without folders: 4 admin files and 10 diary files
  // give 15.
  out << "Backed up " << files + 1 << " files of the site " << site.Ini << " (entry counter " << counter << ") to "
      << to << "\n";
  return 0;
}
