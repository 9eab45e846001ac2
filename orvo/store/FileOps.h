// File operations of the store: reading with retries, atomic replacement, removal,
// and folder listings. Listings and binary file contents are cached by a FileCache
// that the request creates and passes down; its own writes keep it current, so a
// request reads each folder and year file at most once.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Files.h"
#include "orvo/store/NameIndex.h"
#include "orvo/store/SyncBatch.h"

// A symbolic link where a store file is expected is never followed: every read below
// throws DiaryError for it, as for an unreadable file.

// The open of a text file: lines (without their ends) of an existing file; nullopt
// when the file does not exist or disappears. A file another process holds is waited
// for a few seconds; that, and every other failure, throws DiaryError.
std::optional<std::vector<std::string>> OpenForReading(const std::string& path);
// A store text: the file's lines joined with nothing between them; nullopt when missing.
std::optional<std::string> ReadJoinedText(const std::string& path);

// Where a file written in a batch stands among the steps an interrupted action must
// respect: the entry counter before any file that uses the ids it gave, an entry's
// participants file before any copy, a copy's text before its marks.
enum class WriteStep { Counter, Entry, Texts, Marks };

// The store's files as one request sees them: what it has read and listed, kept
// current by the writes it makes through this object.
class FileCache {
 public:
  // A whole binary file (cached); nullopt when missing. Throws DiaryError on read errors.
  std::optional<std::string> ReadBinaryFile(const std::string& path);
  // The same without a copy: the cache's own entry, valid and unchanged until the request
  // writes, removes or renames that file.
  const std::optional<std::string>& CachedBinaryFile(const std::string& path);

  // Reads the files at paths that the cache does not hold yet, all in one go (each as
  // CachedBinaryFile would, a missing one as missing), so that the many small files of a
  // view cost a few system calls instead of three each. Any the batch could not read are
  // left to be read one by one, as before.
  void ReadAhead(const std::vector<std::string>& paths);
  // A store text (as ReadJoinedText) from the cache when it holds the file, otherwise
  // from the file, uncached.
  std::optional<std::string> ReadJoinedText(const std::string& path);

  // Whether a regular file is at path: asked of the system at most once per request
  // while it is there (a file the cache holds is there), kept current by the request's
  // own writes and removals.
  bool FileExists(const std::string& path);

  // Replaces the file atomically (base/Files.h) and keeps the cache current.
  // Throws DiaryError on failure (the target is unchanged).
  void WriteFileAtomic(const std::string& path, const std::string& bytes, Durability durability = Durability::Synced);
  // The same for a page, which the request never reads back: no copy is kept, and it is
  // not synced (readers never see half a page; a page lost in a crash is written again).
  void WritePageFile(const std::string& path, const std::string& bytes);
  // Creates the file with the given bytes only if it does not exist yet (atomic, no
  // overwrite). Returns true when this call created it.
  bool CreateFileExclusive(const std::string& path, const std::string& bytes);

  // While a batch is open, the two writes below are staged, to be put in place by
  // CommitBatch step by step, and read back from the cache meanwhile; every other change
  // (an unstaged write, a removal, a rename) first commits what is staged, so that the
  // changes keep their order. Without a batch they write at once.
  void WriteFileAtomic(const std::string& path, const std::string& bytes, WriteStep step);
  // Answers true when the file did not exist yet (and is now staged).
  bool CreateFileExclusive(const std::string& path, const std::string& bytes, WriteStep step);
  void OpenBatch();
  // The entry counter's file: staged as the batch's first step while one is open, so that
  // its content is synced with the batch's, otherwise written at once. Never journalled:
  // once in place, the ids it gave are never handed out again.
  void WriteCounterFile(const std::string& path, const std::string& bytes);
  // What the open batch holds for path, not yet in place; nullopt when it holds nothing.
  std::optional<std::string> StagedContent(const std::string& path) const;
  // Puts every staged file in place (SyncBatch::Commit) and closes the batch. Throws
  // DiaryError; the journal then still knows every file the batch changed.
  void CommitBatch();
  // Deletes a file; a missing file is not an error. Throws DiaryError on other failures.
  void RemoveFile(const std::string& path);
  // Renames, replacing the target. Throws DiaryError on failure.
  void RenameFile(const std::string& from, const std::string& to);

  // The names in a folder, sorted by byte value (cached). Throws DiaryError when the
  // folder cannot be read.
  const std::vector<std::string>& FolderNames(const std::string& folder);
  // The names of a folder that begin with prefix and end with suffix, in sorted order.
  std::vector<std::string> NamesMatching(const std::string& folder, const std::string& prefix,
                                         const std::string& suffix);

  // Forgets every cached listing and file (after taking the write lock: others may
  // have written before).
  void Forget();

  // While a journal is open, every file changed through this object (written, created,
  // removed, renamed onto) is noted with what it held before, so that a failed action
  // can put the store back. Pages are not noted.
  void OpenJournal();
  void CloseJournal();
  // Puts back what the journal noted and closes it: files that did not exist are
  // removed first (on a full disk that frees the space the rest needs), then the others
  // get their old bytes back. Best effort: a failure here is not reported.
  void UndoJournal();

 private:
  void NoteBeforeChange(const std::string& path);
  std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> journal_;
  void NoteCreated(const std::string& path);
  void NoteRemoved(const std::string& path);
  // Commits what the open batch holds, before a change that cannot wait in it.
  void CommitStaged();
  // The same before a folder is listed from the disk, which must show the staged files.
  void CommitStagedIn(const std::string& folder);

  std::optional<SyncBatch> batch_;

  std::map<std::string, std::optional<std::string>> binaries_;
  std::map<std::string, std::vector<std::string>> folders_;
  std::set<std::string> existing_;
  TextNameCache textNames_;
};

// A temporary file older than this is a leftover of a killed process; a folder listing
// removes those it finds.
inline constexpr std::chrono::minutes StaleTemporaryAge{5};
