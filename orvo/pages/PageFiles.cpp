#include "orvo/pages/PageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/UniqueDir.h"

namespace {

// A key is the time of its writing in nanoseconds and the writer's process id, both in
// fixed-width hexadecimal: unique on the machine, and in time order as text.
constexpr size_t TimeDigits = 16;
constexpr size_t KeyDigits = TimeDigits + 8;

// What an earlier version wrote into the user's folder itself besides its pages.
constexpr std::string_view FormerCalendarNames[] = {"feed.ics", "appointment.ics"};

bool IsHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int64_t NanosecondsOf(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::string NewKey() {
  char key[KeyDigits + 1];
  std::snprintf(key, sizeof key, "%016llx%08x",
                static_cast<unsigned long long>(NanosecondsOf(std::chrono::system_clock::now())),
                static_cast<unsigned>(getpid()));
  return key;
}

// The writing time of a page file's key; nullopt for any other name.
std::optional<int64_t> KeyTime(std::string_view name) {
  if (!PageNameOfFile(name)) return std::nullopt;
  return static_cast<int64_t>(std::stoull(std::string(name.substr(0, TimeDigits)), nullptr, 16));
}

// Creates the page folder; true when this call made it.
bool MakePageFolder(const std::string& pageFolder) {
  if (mkdir(pageFolder.c_str(), 0755) == 0) return true;
  if (errno == EEXIST) return false;
  ThrowFileError("Cannot create folder", pageFolder);
}

// A new file holding bytes: nobody can know its name before the answer names it, so no
// reader meets it half written.
void WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) ThrowFileError("Cannot create", path);
  const bool written = WriteAll(fd, bytes);
  const int writeErrno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    if (!written) errno = writeErrno;
    unlink(path.c_str());
    ThrowFileError("Cannot write", path);
  }
}

}  // namespace

std::optional<std::string> PageNameOfFile(std::string_view name) {
  if (name.size() <= KeyDigits + 1 || name[KeyDigits] != '-' || !IsHex(name.substr(0, KeyDigits))) return std::nullopt;
  const std::string_view page = name.substr(KeyDigits + 1);
  const bool plainName = std::all_of(page.begin(), page.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
  });
  if (!plainName || page.front() == '.' || !(page.ends_with(".htm") || page.ends_with(".html"))) return std::nullopt;
  return std::string(page);
}

void RemoveOldPages(const std::string& pageFolder, std::chrono::system_clock::time_point now) {
  const UniqueDir dir = OpenDir(pageFolder);
  if (!dir) return;  // nothing to clean; the next page tries again
  std::vector<std::pair<int64_t, std::string>> pages;
  while (const dirent* entry = readdir(dir.get())) {
    if (const auto time = KeyTime(entry->d_name)) pages.emplace_back(*time, entry->d_name);
  }
  // Newest first.
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const int64_t oldestKept = NanosecondsOf(now - PageLifetime);
  for (size_t i = PagesKept; i < pages.size(); ++i) {
    if (i < PagesMost && pages[i].first >= oldestKept) continue;
    // Another request of the user may have removed it first.
    unlinkat(dirfd(dir.get()), pages[i].second.c_str(), 0);
  }
}

PagePlace WriteOwnPage(const std::string& userFolder, const std::string& addressPrefix, const std::string& pageName,
                       const std::string& bytes) {
  const std::string pageFolder = userFolder + std::string(PageFolderName) + "/";
  if (MakePageFolder(pageFolder)) {
    // The one change of the user's folder: from now on its pages live in the page folder.
    const auto remove = [&](std::string_view name) { unlink((userFolder + std::string(name)).c_str()); };
    for (const std::string_view former : PageNames) remove(former);
    for (const std::string_view former : FormerCalendarNames) remove(former);
  }
  const std::string fileName = NewKey() + "-" + pageName;
  PagePlace place{pageFolder + fileName, addressPrefix + std::string(PageFolderName) + "/" + fileName};
  WriteNewFile(place.File, bytes);
  RemoveOldPages(pageFolder, std::chrono::system_clock::now());
  return place;
}
