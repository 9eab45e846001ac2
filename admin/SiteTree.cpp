/*
 * Reads and changes entries below one folder through the descriptor opened in the constructor.
 * Paths are resolved by OpenBeneath, which asks openat2 and falls back to OpenByWalk. Methods that
 * examine, create, replace or remove an entry split off its last name with SplitLast, open the
 * parent folder that way and act on the name with calls such as unlinkat, so a link in that place
 * is not followed. Open, Stat, SetMode and SetOwner report failure by their result; List and the
 * remaining changes throw AdminError through Fail.
 */
#include "admin/SiteTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "admin/AdminFiles.h"
#include "base/UniqueDir.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw AdminError("Cannot " + what + " " + path + ": " + std::strerror(errno));
}

// Where the kernel lacks openat2: one step at a time, each refusing a link.
int OpenByWalk(int root, const std::string& relative, int flags, mode_t mode) {
  UniqueFd at(dup(root));
  size_t start = 0;
  // For "a/b/name" the loop opens "a", then "b" below it, and leaves start at "name" for the last
  // openat.
  for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string step = relative.substr(start, slash - start);
    const int next = openat(at.Get(), step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    at.Reset(next);
  }
  return openat(at.Get(), relative.c_str() + start, flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int OpenBeneath(int root, const std::string& relative, int flags, mode_t mode) {
  // Checked for both ways of opening: OpenByWalk has no RESOLVE_BENEATH and would step through
  // "..". EXDEV is also openat2's own error for a path that leaves the folder.
  if (!IsPlainRelative(relative) && relative != ".") {
    errno = EXDEV;
    return -1;
  }
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC | O_NOFOLLOW);
  // openat2 fails with EINVAL for a mode other than 0 when the flags create nothing.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
  // Only ENOSYS leads to the walk; ELOOP for a link, for instance, is a final answer.
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return OpenByWalk(root, relative, flags, mode);
}

// In process 4321 the first name, if made for "a.htm", is ".a.htm.new-4321-0"; the process id and
// the counter keep simultaneous writers apart.
std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::pair<std::string, std::string> SplitLast(const std::string& relative) {
  const size_t slash = relative.rfind('/');
  if (slash == std::string::npos) return {"", relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// "a//b" and "a/" fail too, as each contains an empty step.
bool IsPlainRelative(const std::string& relative) {
  if (relative.empty() || relative[0] == '/') return false;
  size_t start = 0;
  while (true) {
    const size_t slash = relative.find('/', start);
    const std::string step = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

SiteTree::SiteTree(const std::string& folder) : folder_(folder) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  fd_.Reset(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // O_NOFOLLOW with a trailing "/" would follow: look at the name without it too.
  struct stat info{};
  const std::string bare = folder_.size() > 1 ? folder_.substr(0, folder_.size() - 1) : folder_;
  if (!fd_.Valid() || lstat(bare.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    // When lstat finds a link no call has failed, so errno is set to give Fail a reason.
    if (fd_.Valid()) errno = ELOOP;
    Fail("open the folder", folder_);
  }
}

int SiteTree::Open(const std::string& relative, int flags, mode_t mode) const {
  return OpenBeneath(fd_.Get(), relative, flags, mode);
}

std::optional<struct stat> SiteTree::Stat(const std::string& relative) const {
  const auto [folder, name] = SplitLast(relative);
  const UniqueFd parent(folder.empty() ? dup(fd_.Get()) : Open(folder, O_PATH | O_DIRECTORY));
  struct stat info{};
  if (!parent.Valid() || fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info;
}

std::vector<std::string> SiteTree::List(const std::string& relative) const {
  // A new open of the folder, not a dup: a dup shares the read position, so a second
  // listing of the same tree would start at the end and see nothing.
  const int fd = relative.empty() ? openat(fd_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : Open(relative, O_RDONLY | O_DIRECTORY);
  if (fd < 0) Fail("list", folder_ + relative);
  const UniqueDir dir(fdopendir(fd));
  if (!dir) {
    close(fd);
    Fail("list", folder_ + relative);
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void SiteTree::MakeFolders(const std::string& relative, mode_t mode) const {
  std::string done;
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t slash = relative.find('/', start);
    const size_t end = slash == std::string::npos ? relative.size() : slash;
    const std::string path = relative.substr(0, end);
    const auto [folder, name] = SplitLast(path);
    const UniqueFd parent(folder.empty() ? dup(fd_.Get()) : Open(folder, O_PATH | O_DIRECTORY));
    if (!parent.Valid()) Fail("open the folder", folder_ + folder);
    if (mkdirat(parent.Get(), name.c_str(), mode) != 0) {
      const auto info = Stat(path);
      // An existing folder is accepted with the mode it has; a link of that name is refused, since
      // Stat does not follow it.
      if (errno != EEXIST || !info || !S_ISDIR(info->st_mode)) Fail("create the folder", folder_ + path);
    } else {
      // The umask must not narrow what the site's folders need.
      const UniqueFd made(Open(path, O_RDONLY | O_DIRECTORY));
      if (!made.Valid() || fchmod(made.Get(), mode) != 0) Fail("set the mode of", folder_ + path);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
}

void SiteTree::Replace(const std::string& relative, const std::string& bytes, mode_t mode) const {
  const auto [folder, name] = SplitLast(relative);
  // O_RDONLY and not O_PATH as in Remove, because fsync below does not work on an O_PATH
  // descriptor.
  const UniqueFd parent(folder.empty() ? dup(fd_.Get()) : Open(folder, O_RDONLY | O_DIRECTORY));
  if (!parent.Valid()) Fail("open the folder of", folder_ + relative);
  const std::string temporary = TemporaryName(name);
  UniqueFd file(openat(parent.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!file.Valid()) Fail("create a file beside", folder_ + relative);
  // The order matters: the content is synced before the rename, so that a crash does not leave the
  // name on a half-written file, and a failed step stops the rest while the old file is still in
  // place. fchmod undoes the umask.
  const bool written = WriteAll(file.Get(), bytes) && fchmod(file.Get(), mode) == 0 && fsync(file.Get()) == 0 &&
                       file.Close() && renameat(parent.Get(), temporary.c_str(), parent.Get(), name.c_str()) == 0;
  if (!written) {
    // unlinkat may change errno, which Fail reports.
    const int cause = errno;
    unlinkat(parent.Get(), temporary.c_str(), 0);
    errno = cause;
    Fail("write", folder_ + relative);
  }
  // Syncing the folder makes the rename itself last; the file's own fsync does not cover its name.
  fsync(parent.Get());
}

void SiteTree::Remove(const std::string& relative) const {
  const auto [folder, name] = SplitLast(relative);
  const UniqueFd parent(folder.empty() ? dup(fd_.Get()) : Open(folder, O_PATH | O_DIRECTORY));
  if (!parent.Valid()) {
    if (errno == ENOENT) return;
    Fail("open the folder of", folder_ + relative);
  }
  if (unlinkat(parent.Get(), name.c_str(), 0) != 0 && errno != ENOENT) Fail("remove", folder_ + relative);
}

void SiteTree::RemoveTree(const std::string& relative) const {
  const auto info = Stat(relative);
  if (!info) return;
  // A link to a folder is not S_ISDIR here and is removed as a link. A real folder is emptied
  // first, since AT_REMOVEDIR takes only empty ones.
  if (!S_ISDIR(info->st_mode)) return Remove(relative);
  for (const std::string& name : List(relative)) RemoveTree(relative + "/" + name);
  const auto [folder, name] = SplitLast(relative);
  const UniqueFd parent(folder.empty() ? dup(fd_.Get()) : Open(folder, O_PATH | O_DIRECTORY));
  if (!parent.Valid() || (unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
    Fail("remove the folder", folder_ + relative);
}

bool SiteTree::SetMode(const std::string& relative, mode_t mode) const {
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting. fchmod refuses an O_PATH
  // descriptor, so the entry must be readable to the caller.
  const UniqueFd entry(Open(relative, O_RDONLY | O_NONBLOCK));
  return entry.Valid() && fchmod(entry.Get(), mode) == 0;
}

bool SiteTree::SetOwner(const std::string& relative, uid_t uid, gid_t gid) const {
  const UniqueFd entry(Open(relative, O_RDONLY | O_NONBLOCK));
  // On Linux a change of owner can clear a file's set-user-ID and set-group-ID bits, so a mode
  // with them has to be set afterwards.
  return entry.Valid() && fchown(entry.Get(), uid, gid) == 0;
}
