#include "admin/Site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "admin/AdminFiles.h"
#include "admin/Privileges.h"
#include "base/IniFile.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/lock/WriteLock.h"

AdminLock::AdminLock(const std::string& adminPath) {
  const std::string path = adminPath + "diaryadmin.lock";
  UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.Valid() && errno == EACCES) {
    // Root: older versions made the lock file as root ("check --repair" hands it over).
    RootStep rootsLockFile;
    file.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  }
  if (!file.Valid()) throw AdminError("Cannot open " + path + ": " + std::strerror(errno));
  try {
    lock_ = FileLock::Take(std::move(file), path, FileLock::NoDeadline);
  } catch (const std::system_error& failure) {
    throw AdminError("Cannot lock " + path + ": " + std::strerror(failure.code().value()));
  }
}

void HandOver(const std::string& path, const std::string& diaryPath, bool groupOnly) {
  if (geteuid() != 0) return;
  struct stat owner{};
  if (stat(diaryPath.c_str(), &owner) != 0) return;
  const uid_t uid = groupOnly ? static_cast<uid_t>(-1) : owner.st_uid;
  // lchown: a link put in the place of a new file must not hand its target over.
  if (lchown(path.c_str(), uid, owner.st_gid) != 0)
    throw AdminError("Cannot hand " + path + " to the web server's user: " + std::strerror(errno));
}

void WorkAsSiteOwner(const AdminSite& site) {
  struct stat owner{};
  if (lstat(site.AdminPath.c_str(), &owner) != 0 || !S_ISDIR(owner.st_mode))
    throw AdminError("Cannot examine the admin folder " + site.AdminPath + ": " + std::strerror(errno));
  ActAsSiteOwner(owner.st_uid, owner.st_gid);
}

namespace {

std::unique_ptr<WriteLockHold> Hold;

}  // namespace

StoreWriteLock::StoreWriteLock(const AdminSite& site) {
  // The lock settings exactly as orvo reads them from the same orvo.ini.
  const MonitorSettings monitor = ReadSiteConfig(site.Ini).Monitor;
  // The kernel lock file is orvo's as much as ours: a root-owned one would be unusable to the web server.
  const int lockFile = open(monitor.StoreLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFile < 0) throw AdminError("Cannot open " + monitor.StoreLock + ": " + std::strerror(errno));
  close(lockFile);
  HandOver(monitor.StoreLock, site.AdminPath, false);
  Hold = std::make_unique<WriteLockHold>(monitor);
  if (!Hold->Held()) {
    Hold.reset();
    throw AdminError("Cannot obtain the write lock within " + std::to_string(monitor.WaitSeconds) +
                     " seconds from the monitor " + monitor.Program + " on the socket " + monitor.Socket);
  }
}

StoreWriteLock::~StoreWriteLock() {
  try {
    if (Hold) Hold->Release();
  } catch (...) {
    // The monitor frees a lock whose holder has ended; this process ends soon.
  }
  Hold.reset();
}
