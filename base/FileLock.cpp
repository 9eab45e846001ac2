#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{50};

[[noreturn]] void ThrowSystemError(int code, const std::string& what) {
  throw std::system_error(code, std::generic_category(), what);
}

// Blocks in the kernel until the lock is free: no polling where nobody gives up.
void LockWithoutDeadline(int fd, const std::string& path) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) ThrowSystemError(errno, "Cannot lock " + path);
}

// Asks again after a short pause that grows, up to the deadline.
bool LockBefore(int fd, const std::string& path, FileLock::Clock::time_point deadline) {
  auto pause = FirstPause;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) ThrowSystemError(errno, "Cannot lock " + path);
    const auto now = FileLock::Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<FileLock::Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, LongestPause);
  }
}

}  // namespace

std::optional<FileLock> FileLock::Take(const std::string& path, Clock::time_point deadline) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowSystemError(errno, "Cannot open " + path);
  return Take(UniqueFd(fd), path, deadline);
}

std::optional<FileLock> FileLock::Take(UniqueFd file, const std::string& path, Clock::time_point deadline) {
  if (deadline == NoDeadline) LockWithoutDeadline(file.Get(), path);
  else if (!LockBefore(file.Get(), path, deadline)) return std::nullopt;
  return FileLock(std::move(file));
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::move(other.file_);
  }
  return *this;
}

void FileLock::Release() {
  if (!file_.Valid()) return;
  // Unlocked explicitly: a child forked meanwhile may hold a copy of the descriptor.
  flock(file_.Get(), LOCK_UN);
  file_.Reset();
}
