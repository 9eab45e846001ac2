#include "orvo/store/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "base/Errors.h"
#include "base/UniqueDir.h"
#include "base/UniqueFd.h"
#include "orvo/store/BatchRead.h"

namespace {

const std::string TemporarySuffix = ".tmp";

// How long a reader waits for a file that another process holds (a lease the kernel
// is breaking for this open), asking again this often.
constexpr std::chrono::seconds HeldFileWait{3};
constexpr std::chrono::milliseconds HeldFilePause{10};

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string FolderKey(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// Read ahead in one batch only from this many files on, and only files smaller than
// this; entry texts and participants files are a few bytes.
constexpr size_t ReadAheadLeast = 24;
constexpr size_t ReadAheadLargest = 4096;

// A temporary file of ours ("." name ... ".tmp") last changed long ago was left by a
// process that was killed while writing: no writer takes that long.
bool IsStaleTemporary(const std::string& folder, const std::string& name) {
  if (name.size() <= 1 + TemporarySuffix.size() || name[0] != '.' ||
      name.compare(name.size() - TemporarySuffix.size(), TemporarySuffix.size(), TemporarySuffix) != 0)
    return false;
  struct stat info;
  if (lstat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(info.st_mtime) > StaleTemporaryAge;
}

}  // namespace

std::optional<std::vector<std::string>> OpenForReading(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + HeldFileWait;
  for (;;) {
    UniqueFd fd(OpenForReadingAt(path, AtLink::Fail));
    if (fd.Valid()) {
      std::string bytes;
      if (!ReadAll(fd.Get(), bytes)) ThrowFileError("Cannot read", path);
      return SplitLines(bytes);
    }
    // Only a file another process holds is waited for, and not for ever. Anything else
    // (no right, a link, not a file) fails at once: waiting would not change it.
    const int failure = errno;
    if (failure == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(HeldFilePause);
      continue;
    }
    // A link is refused as such, not read as missing.
    if (failure != ELOOP && (failure == ENOENT || !FileExists(path))) return std::nullopt;
    errno = failure;
    ThrowOpenError(path);
  }
}

std::optional<std::string> ReadJoinedText(const std::string& path) {
  const auto lines = OpenForReading(path);
  if (!lines) return std::nullopt;
  return JoinedLines(*lines);
}

void FileCache::ReadAhead(const std::vector<std::string>& paths) {
  std::vector<std::string> wanted;
  for (const std::string& path : paths)
    if (!binaries_.contains(path)) wanted.push_back(path);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // Fewer files than this cost less read one by one than setting up the queue.
  if (wanted.size() < ReadAheadLeast) return;
  std::vector<BatchReadResult> results = ReadSmallFiles(wanted, ReadAheadLargest);
  for (size_t k = 0; k < wanted.size(); ++k) {
    if (results[k].Outcome == BatchReadResult::State::Read)
      binaries_.emplace(wanted[k], std::move(results[k].Bytes));
    else if (results[k].Outcome == BatchReadResult::State::Missing)
      binaries_.emplace(wanted[k], std::nullopt);
  }
}

std::optional<std::string> FileCache::ReadJoinedText(const std::string& path) {
  const auto cached = binaries_.find(path);
  if (cached == binaries_.end()) return ::ReadJoinedText(path);
  if (!cached->second) return std::nullopt;
  return JoinedLines(SplitLines(*cached->second));
}

void FileCache::NoteCreated(const std::string& path) {
  textNames_.NoteTextNameCreated(path);
  auto it = folders_.find(FolderOf(path));
  if (it == folders_.end()) return;
  auto& names = it->second;
  const std::string name = NameOf(path);
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

void FileCache::NoteRemoved(const std::string& path) {
  binaries_[path] = std::nullopt;
  existing_.erase(path);
  textNames_.NoteTextNameRemoved(path);
  auto it = folders_.find(FolderOf(path));
  if (it == folders_.end()) return;
  auto& names = it->second;
  auto at = std::lower_bound(names.begin(), names.end(), NameOf(path));
  if (at != names.end() && *at == NameOf(path)) names.erase(at);
}

const std::optional<std::string>& FileCache::CachedBinaryFile(const std::string& path) {
  if (auto cached = binaries_.find(path); cached != binaries_.end()) return cached->second;
  return binaries_.emplace(path, ReadWholeFile(path)).first->second;
}

std::optional<std::string> FileCache::ReadBinaryFile(const std::string& path) { return CachedBinaryFile(path); }

bool FileCache::FileExists(const std::string& path) {
  if (auto cached = binaries_.find(path); cached != binaries_.end() && cached->second) return true;
  if (existing_.contains(path)) return true;
  if (!::FileExists(path)) return false;
  existing_.insert(path);
  return true;
}

void FileCache::WriteFileAtomic(const std::string& path, const std::string& bytes, Durability durability) {
  CommitStaged();
  NoteBeforeChange(path);
  ReplaceFile(path, bytes, {.Sync = durability, .ExactMode = std::nullopt});
  binaries_[path] = bytes;
  NoteCreated(path);
}

void FileCache::WritePageFile(const std::string& path, const std::string& bytes) {
  ReplaceFile(path, bytes, {.Sync = Durability::Unsynced, .ExactMode = std::nullopt});
  binaries_.erase(path);
  NoteCreated(path);
}

bool FileCache::CreateFileExclusive(const std::string& path, const std::string& bytes) {
  CommitStaged();
  NoteBeforeChange(path);
  const std::string temporary = WriteTemporaryBeside(path, bytes, {});
  // link() never replaces an existing name, so only one writer can create the file.
  const int result = link(temporary.c_str(), path.c_str());
  const int savedErrno = errno;
  unlink(temporary.c_str());
  if (result != 0) {
    if (savedErrno == EEXIST) return false;
    errno = savedErrno;
    ThrowFileError("Cannot create", path);
  }
  SyncFolderOf(path);
  binaries_[path] = bytes;
  NoteCreated(path);
  return true;
}

void FileCache::WriteFileAtomic(const std::string& path, const std::string& bytes, WriteStep step) {
  if (!batch_) return WriteFileAtomic(path, bytes);
  NoteBeforeChange(path);
  batch_->Replace(path, bytes, static_cast<int>(step));
  binaries_[path] = bytes;
  NoteCreated(path);
}

bool FileCache::CreateFileExclusive(const std::string& path, const std::string& bytes, WriteStep step) {
  if (!batch_) return CreateFileExclusive(path, bytes);
  struct stat info;
  // Anything in its place, a link too, keeps the place: the staged file would not be linked there.
  if (batch_->Holds(path) || lstat(path.c_str(), &info) == 0) return false;
  NoteBeforeChange(path);
  batch_->Create(path, bytes, static_cast<int>(step));
  binaries_[path] = bytes;
  NoteCreated(path);
  return true;
}

void FileCache::OpenBatch() { batch_.emplace(); }

void FileCache::WriteCounterFile(const std::string& path, const std::string& bytes) {
  if (batch_) {
    batch_->Replace(path, bytes, static_cast<int>(WriteStep::Counter));
    binaries_[path] = bytes;
  } else {
    ReplaceFile(path, bytes);
    binaries_.erase(path);
  }
}

std::optional<std::string> FileCache::StagedContent(const std::string& path) const {
  if (!batch_ || !batch_->Holds(path)) return std::nullopt;
  const auto cached = binaries_.find(path);
  return cached == binaries_.end() ? std::nullopt : cached->second;
}

void FileCache::CommitStaged() {
  if (batch_ && !batch_->Empty()) batch_->Commit();
}

void FileCache::CommitStagedIn(const std::string& folder) {
  if (batch_ && batch_->HoldsIn(folder)) batch_->Commit();
}

void FileCache::CommitBatch() {
  if (!batch_) return;
  SyncBatch batch = std::move(*batch_);
  batch_.reset();
  batch.Commit();
}

void FileCache::RemoveFile(const std::string& path) {
  CommitStaged();
  NoteBeforeChange(path);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError("Cannot delete", path);
  NoteRemoved(path);
}

void FileCache::RenameFile(const std::string& from, const std::string& to) {
  CommitStaged();
  NoteBeforeChange(from);
  NoteBeforeChange(to);
  if (rename(from.c_str(), to.c_str()) != 0) ThrowFileError("Cannot rename " + from + " to", to);
  auto moved = binaries_.find(from);
  if (moved != binaries_.end() && moved->second) {
    binaries_[to] = moved->second;
  } else {
    binaries_.erase(to);
  }
  NoteRemoved(from);
  NoteCreated(to);
}

void FileCache::OpenJournal() { journal_.emplace(); }

void FileCache::CloseJournal() { journal_.reset(); }

void FileCache::NoteBeforeChange(const std::string& path) {
  if (!journal_) return;
  for (const auto& noted : *journal_) {
    if (noted.first == path) return;  // the first state is the one to go back to
  }
  std::optional<std::string> before;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) {
    // Only a regular file's bytes can be put back; a link in its place is never read.
    if (!S_ISREG(info.st_mode)) return;
    before = ReadBinaryFile(path);
  }
  journal_->emplace_back(path, std::move(before));
}

void FileCache::UndoJournal() {
  // What is staged never goes in place.
  batch_.reset();
  if (!journal_) return;
  const auto journal = std::move(*journal_);
  journal_.reset();
  for (auto noted = journal.rbegin(); noted != journal.rend(); ++noted) {
    if (!noted->second) unlink(noted->first.c_str());
  }
  for (auto noted = journal.rbegin(); noted != journal.rend(); ++noted) {
    if (!noted->second) continue;
    try {
      ReplaceFile(noted->first, *noted->second, {.Sync = Durability::Synced, .ExactMode = std::nullopt});
    } catch (const std::exception&) {
      // Nothing more can be done here; the failure that led here is reported.
    }
  }
  Forget();
}

const std::vector<std::string>& FileCache::FolderNames(const std::string& folder) {
  const std::string key = FolderKey(folder);
  if (auto cached = folders_.find(key); cached != folders_.end()) return cached->second;
  CommitStagedIn(key);
  const UniqueDir dir = OpenDir(key);
  if (!dir) ThrowFileError("Cannot search folder", key);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Leftovers of killed writers are removed where they are found.
    if (name[0] == '.' && IsStaleTemporary(key, name) && unlink((key + name).c_str()) == 0) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return folders_[key] = std::move(names);
}

std::vector<std::string> FileCache::NamesMatching(const std::string& folder, const std::string& prefix,
                                                  const std::string& suffix) {
  // The year's names may be read from the disk: they must show what is staged there.
  CommitStagedIn(FolderKey(folder));
  // Text files are looked up among their year's names alone, not the whole folder.
  const size_t yearEnd = prefix.find('_');
  const bool textFiles = (suffix == ".appt" || suffix == ".note" || suffix == ".away" || suffix == ".allday") && yearEnd != std::string::npos && yearEnd > 0;
  if (textFiles) return textNames_.TextNamesMatching(folder, prefix.substr(0, yearEnd), prefix, suffix);
  const auto& names = FolderNames(folder);
  std::vector<std::string> result;
  for (auto it = std::lower_bound(names.begin(), names.end(), prefix); it != names.end(); ++it) {
    if (it->compare(0, prefix.size(), prefix) != 0) break;
    if (it->size() >= prefix.size() + suffix.size() &&
        it->compare(it->size() - suffix.size(), suffix.size(), suffix) == 0)
      result.push_back(*it);
  }
  return result;
}

void FileCache::Forget() {
  binaries_.clear();
  folders_.clear();
  existing_.clear();
  textNames_ = TextNameCache();
}
