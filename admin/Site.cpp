#include "admin/Site.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "admin/AdminFiles.h"
#include "base/IniFile.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/lock/MonitorTransport.h"
#include "orvo/lock/WriteLock.h"

AdminLock::AdminLock(const std::string& adminPath) {
  const std::string path = adminPath + "diaryadmin.lock";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw AdminError("Cannot open " + path + ": " + std::strerror(errno));
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) throw AdminError("Cannot lock " + path + ": " + std::strerror(errno));
  }
}

AdminLock::~AdminLock() { close(fd_); }

void HandOver(const std::string& path, const std::string& diaryPath, bool groupOnly) {
  if (geteuid() != 0) return;
  struct stat owner{};
  if (stat(diaryPath.c_str(), &owner) != 0) return;
  const uid_t uid = groupOnly ? static_cast<uid_t>(-1) : owner.st_uid;
  // lchown: a link put in the place of a new file must not hand its target over.
  if (lchown(path.c_str(), uid, owner.st_gid) != 0)
    throw AdminError("Cannot hand " + path + " to the web server's user: " + std::strerror(errno));
}

namespace {

bool MonitorAnswers(const std::string& socketPath) {
  sockaddr_un address{};
  if (socketPath.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// root would start a monitor whose socket the web server's user may not use: start it
// as the admin folder's owner instead, the way orvo would have.
void StartMonitorAsSiteOwner(const AdminSite& site, const MonitorSettings& monitor) {
  if (geteuid() != 0 || MonitorAnswers(monitor.Socket)) return;
  struct stat owner{};
  if (stat(site.AdminPath.c_str(), &owner) != 0 || owner.st_uid == 0) return;
  const pid_t child = fork();
  if (child < 0) throw AdminError(std::string("Cannot start the monitor: ") + std::strerror(errno));
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(owner.st_gid) != 0 || setuid(owner.st_uid) != 0) _exit(127);
    // StartMonitor detaches the monitor into its own session; this child only waits for it.
    _exit(StartMonitor(monitor.Program, monitor.Socket, monitor.LingerSeconds, monitor.IdleSeconds) < 0 ? 127 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  for (int tries = 0; tries < 200 && !MonitorAnswers(monitor.Socket); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::unique_ptr<WriteLockHold> Hold;

}  // namespace

StoreWriteLock::StoreWriteLock(const AdminSite& site) {
  // The lock settings exactly as orvo reads them from the same orvo.ini.
  const MonitorSettings monitor = ReadSiteConfig(site.Ini).Monitor;
  StartMonitorAsSiteOwner(site, monitor);
  // The kernel lock file is orvo's as much as ours: root must not leave it unusable to the web server.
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
