#include "base/Files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include "base/Errors.h"
#include "base/UniqueFd.h"

namespace {

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

[[noreturn]] void RemoveAndThrow(const std::string& temporary, const std::string& operation,
                                 const std::string& path) {
  const int savedErrno = errno;
  unlink(temporary.c_str());
  errno = savedErrno;
  ThrowFileError(operation, path);
}

// Six random letters from the system. Asked for each name: a process writes a handful of
// files, and a generator of its own would cost more to set up than all of those calls.
std::string RandomLetters() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet (early boot): the clock still makes a reused pid's names differ.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(now.tv_sec);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(mixed >>= 8);
  }
  std::string salt;
  for (const unsigned char byte : bytes) salt += letters[byte % (sizeof letters - 1)];
  return salt;
}

// This process's pid and counter, plus random letters: no later process that gets the
// same pid meets the name again.
std::string TemporaryNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string salt = RandomLetters();
  return FolderOf(path) + "." + NameOf(path) + "." + std::to_string(getpid()) + "." + std::to_string(counter++) +
         "." + salt + ".tmp";
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

bool ReadAll(int fd, std::string& bytes) {
  // On the heap, not the stack: the heap's pages are already mapped, while each fresh
  // stack page that a read fills costs a page fault, at every call depth anew.
  constexpr size_t BufferSize = 65536;
  const std::unique_ptr<char[]> buffer(new char[BufferSize]);
  for (;;) {
    const ssize_t got = read(fd, buffer.get(), BufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    bytes.append(buffer.get(), static_cast<size_t>(got));
    // A regular file's read comes back short only at its end: a store text is read
    // with one call, not two.
    if (static_cast<size_t>(got) < BufferSize) return true;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

int OpenForReadingAt(const std::string& path, AtLink atLink) {
  // Non-blocking: a file another process holds (a lease) fails with EWOULDBLOCK at once
  // instead of blocking until the kernel takes it back; the caller decides how long to wait.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (atLink == AtLink::Follow ? 0 : O_NOFOLLOW);
  int fd;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string OpenFailureReason(int code) {
  return code == ELOOP ? "it is a symbolic link, which is not followed" : std::strerror(code);
}

void ThrowOpenError(const std::string& path) { throw DiaryError("Cannot open " + path + ": " + OpenFailureReason(errno)); }

std::optional<std::string> ReadWholeFile(const std::string& path, AtLink atLink) {
  UniqueFd fd(OpenForReadingAt(path, atLink));
  if (!fd.Valid()) {
    if (errno == ENOENT || (errno == ELOOP && atLink == AtLink::ReadAsAbsent)) return std::nullopt;
    ThrowOpenError(path);
  }
  std::string bytes;
  if (!ReadAll(fd.Get(), bytes)) ThrowFileError("Cannot read", path);
  return bytes;
}

namespace {

std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Names the unnamed file fd beside path, under a temporary name; nullopt (errno set) when
// the system cannot. A name taken by a file left behind is passed over for another.
std::optional<std::string> LinkBeside(int fd, const std::string& path) {
  const std::string self = ProcPathOf(fd);
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::string temporary = TemporaryNameBeside(path);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return temporary;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// An unnamed file in the folder of path holding bytes (not synced); invalid where the file
// system or the system cannot make or later name one (no unnamed files, no /proc).
UniqueFd WriteUnnamed(const std::string& path, const std::string& bytes, const ReplaceOptions& options) {
  static const bool canName = access("/proc/self/fd", X_OK) == 0;
  if (!canName) return UniqueFd();
  const std::string folder = FolderOf(path);
  UniqueFd fd(open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                   options.ExactMode.value_or(0644)));
  if (!fd.Valid() || !WriteAll(fd.Get(), bytes)) return UniqueFd();
  // The umask may have narrowed the mode; an exact mode is the one meant.
  if (options.ExactMode && fchmod(fd.Get(), *options.ExactMode) != 0) return UniqueFd();
  return fd;
}

// Writes and syncs the file before it has any name, then names it beside path; nullopt
// where the file system or the system cannot: the caller then creates the temporary by
// name. A file that is synced while its name is new makes some file systems write its
// folder as well, for a name that the rename drops a moment later.
std::optional<std::string> WriteUnnamedThenName(const std::string& path, const std::string& bytes,
                                                const ReplaceOptions& options) {
  UniqueFd fd = WriteUnnamed(path, bytes, options);
  if (!fd.Valid() || fsync(fd.Get()) != 0) return std::nullopt;
  auto temporary = LinkBeside(fd.Get(), path);
  if (temporary && !fd.Close()) RemoveAndThrow(*temporary, "Cannot write", *temporary);
  return temporary;
}

// A new temporary file by name beside path, holding bytes (not synced), still open.
std::pair<UniqueFd, std::string> WriteNamedTemporary(const std::string& path, const std::string& bytes,
                                                     const ReplaceOptions& options) {
  std::string temporary;
  UniqueFd fd(-1);
  // A name taken by a file left behind (say by a killed process that had this pid) is
  // passed over for another.
  for (int attempt = 0; !fd.Valid() && attempt < 10; ++attempt) {
    temporary = TemporaryNameBeside(path);
    fd = UniqueFd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.ExactMode.value_or(0644)));
    if (!fd.Valid() && errno != EEXIST) break;
  }
  if (!fd.Valid()) ThrowFileError("Cannot create", temporary);
  if (!WriteAll(fd.Get(), bytes)) RemoveAndThrow(temporary, "Cannot write", temporary);
  // The umask may have narrowed the mode; an exact mode is the one meant.
  if (options.ExactMode && fchmod(fd.Get(), *options.ExactMode) != 0)
    RemoveAndThrow(temporary, "Cannot set the mode of", temporary);
  return {std::move(fd), std::move(temporary)};
}

}  // namespace

std::string WriteTemporaryBeside(const std::string& path, const std::string& bytes, const ReplaceOptions& options) {
  if (options.Sync == Durability::Synced) {
    if (auto named = WriteUnnamedThenName(path, bytes, options)) return *named;
  }
  auto [fd, temporary] = WriteNamedTemporary(path, bytes, options);
  if (options.Sync == Durability::Synced && fsync(fd.Get()) != 0) RemoveAndThrow(temporary, "Cannot sync", temporary);
  if (!fd.Close()) RemoveAndThrow(temporary, "Cannot write", temporary);
  return temporary;
}

void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  UniqueFd fd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid() || fsync(fd.Get()) != 0) ThrowFileError("Cannot sync folder", folder);
}

namespace {

// The mode a new file of ours gets: the exact one asked for, else 0644 narrowed by the umask.
mode_t ModeOfNewFile(const ReplaceOptions& options) {
  if (options.ExactMode) return *options.ExactMode;
  static const mode_t mask = [] {
    const mode_t current = umask(022);
    umask(current);
    return current;
  }();
  return 0644 & ~mask;
}

// Whether path is already our own regular file with exactly these bytes and the mode a new
// one would get (a link in its place, or anything else, is not).
bool HoldsAlready(const std::string& path, const std::string& bytes, const ReplaceOptions& options) {
  UniqueFd fd(OpenForReadingAt(path, AtLink::Fail));
  struct stat info;
  if (!fd.Valid() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<size_t>(info.st_size) != bytes.size() || (info.st_mode & 07777) != ModeOfNewFile(options) ||
      info.st_uid != geteuid())
    return false;
  std::string held;
  return ReadAll(fd.Get(), held) && held == bytes;
}

}  // namespace

void ReplaceFile(const std::string& path, const std::string& bytes, const ReplaceOptions& options) {
  // A file made anew on every request (a page) is often the same as last time (a reload, a
  // view shown again): left as it is, its folder stays unchanged too, and the folder's name
  // index stays valid for the next request.
  if (options.Sync == Durability::Unsynced && HoldsAlready(path, bytes, options)) return;
  const std::string temporary = WriteTemporaryBeside(path, bytes, options);
  if (rename(temporary.c_str(), path.c_str()) != 0) RemoveAndThrow(temporary, "Cannot replace", path);
  if (options.Sync == Durability::Synced) SyncFolderOf(path);
}

StagedFile::StagedFile(const std::string& path, const std::string& bytes, const ReplaceOptions& options)
    : path_(path), fd_(WriteUnnamed(path, bytes, options)) {
  if (!fd_.Valid()) std::tie(fd_, temporary_) = WriteNamedTemporary(path, bytes, options);
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    RemoveTemporary();
    path_ = std::move(other.path_);
    fd_ = std::move(other.fd_);
    temporary_ = std::exchange(other.temporary_, std::string());
  }
  return *this;
}

StagedFile::~StagedFile() { RemoveTemporary(); }

void StagedFile::RemoveTemporary() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool StagedFile::PutInPlace(bool exclusive) {
  if (temporary_.empty()) {
    // Unnamed: an exclusive place is taken by linking it there, which never replaces a name.
    if (exclusive) {
      if (linkat(AT_FDCWD, ProcPathOf(fd_.Get()).c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      if (errno == EEXIST) return false;
      ThrowFileError("Cannot create", path_);
    }
    auto named = LinkBeside(fd_.Get(), path_);
    if (!named) ThrowFileError("Cannot name a new file beside", path_);
    temporary_ = *named;
  }
  if (exclusive) {
    const int result = link(temporary_.c_str(), path_.c_str());
    const int savedErrno = errno;
    RemoveTemporary();
    if (result == 0) return true;
    if (savedErrno == EEXIST) return false;
    errno = savedErrno;
    ThrowFileError("Cannot create", path_);
  }
  if (rename(temporary_.c_str(), path_.c_str()) != 0) RemoveAndThrow(temporary_, "Cannot replace", path_);
  temporary_.clear();
  return true;
}
