// Whole-file reading and the one atomic file replacement of the three programs.
// Failures throw DiaryError naming the file and the system's reason.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "base/UniqueFd.h"

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// The folder part of path, ending in "/" ("" for a bare name).
std::string FolderOf(const std::string& path);

// Appends everything the regular file fd holds to bytes; false on a read error (errno
// says why).
bool ReadAll(int fd, std::string& bytes);
// Writes all of bytes; false on a write error (errno says why).
bool WriteAll(int fd, const std::string& bytes);

// Store, session, preference and admin files are opened without following a symbolic
// link in the file's own place: a link planted there must never show or copy another file.
enum class AtLink {
  Fail,          // a link ends the work as an unreadable file does (DiaryError)
  ReadAsAbsent,  // a link reads as no file (files rewritten whole: the rewrite replaces the link)
  Follow,        // files the administrator points at from outside the site (installed templates)
};

// Opens path read-only; with AtLink other than Follow a link in its own place fails with
// ELOOP; a file another process holds fails with EWOULDBLOCK. Returns -1 with errno set
// on failure.
int OpenForReadingAt(const std::string& path, AtLink atLink);
// Why an open failed (errno code): a refused link is named as such.
std::string OpenFailureReason(int code);
// Throws DiaryError "Cannot open PATH: reason" for a failed open (errno).
[[noreturn]] void ThrowOpenError(const std::string& path);

// The whole file; nullopt when it does not exist.
std::optional<std::string> ReadWholeFile(const std::string& path, AtLink atLink = AtLink::Fail);

// Synced: the new bytes and the rename survive a crash once the call returns (store,
// ini and admin files). Unsynced: still atomic for readers, for files the program
// makes anew on every request (pages); such a file that already holds exactly the new
// bytes, with the mode and owner a new one would get, is left as it is.
enum class Durability { Synced, Unsynced };

// Without an exact mode a new file gets 0644 narrowed by the umask.
struct ReplaceOptions {
  Durability Sync = Durability::Synced;
  std::optional<mode_t> ExactMode;
};

// A new temporary file beside path holding bytes (synced when asked); returns its name.
// The name is unique to this process and call and never met by a later process, and
// starts with "." so it is never served.
std::string WriteTemporaryBeside(const std::string& path, const std::string& bytes, const ReplaceOptions& options);
// Syncs the folder of path so that a rename or link into it is durable.
void SyncFolderOf(const std::string& path);
// Temporary file, write, fsync, rename over path, fsync the folder: a reader sees the
// old or the new file, never a part. The target is unchanged when this throws.
void ReplaceFile(const std::string& path, const std::string& bytes, const ReplaceOptions& options = {});

// A new content for path, written beside it but neither synced nor in place: files that
// are replaced together sync all of these at once (Fd), then put each in place in the
// order an interruption must respect. Unnamed until put in place where the system
// allows, so that a killed process leaves nothing behind; otherwise a temporary named as
// above, removed when the staged file goes without being put in place.
class StagedFile {
 public:
  // Throws DiaryError when the file cannot be written.
  StagedFile(const std::string& path, const std::string& bytes, const ReplaceOptions& options = {});
  StagedFile(StagedFile&& other) noexcept = default;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  const std::string& Path() const { return path_; }
  int Fd() const { return fd_.Get(); }
  // Puts the file (synced by now) at its path, replacing what is there; with exclusive
  // only where nothing is, answering false when something already was. Throws DiaryError.
  bool PutInPlace(bool exclusive);

 private:
  void RemoveTemporary();
  std::string path_;
  UniqueFd fd_;
  std::string temporary_;  // empty while the file has no name
};
