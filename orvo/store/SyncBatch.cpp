/*
 * Holds new file contents as temporaries until Commit moves them into place, group by group.
 * SyncTogether does the waiting, for the contents and for the folders: it tries io_uring for two
 * files or more and turns to plain fsync when the queue takes nothing. Failures leave as
 * exceptions, so a normal return means that everything was synced.
 */
#include "orvo/store/SyncBatch.h"

#include <fcntl.h>
#include <liburing.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "base/Errors.h"
#include "base/UniqueFd.h"

namespace {

// Syncs through the submission queue; false when the queue is not offered (nothing synced
// then). Throws DiaryError for a sync that failed.
bool SyncThroughQueue(const std::vector<std::pair<int, std::string>>& files) {
  io_uring ring{};
  // The queue has room for every file, so the io_uring_get_sqe calls below do not run out. The
  // owner is set up only after this succeeds and closes the ring on a throw as well.
  if (io_uring_queue_init(static_cast<unsigned>(files.size()), &ring, 0) != 0) return false;
  struct RingOwner {
    io_uring* ring;
    ~RingOwner() { io_uring_queue_exit(ring); }
  } owner{&ring};
  for (size_t k = 0; k < files.size(); ++k) {
    io_uring_sqe* sync = io_uring_get_sqe(&ring);
    io_uring_prep_fsync(sync, files[k].first, 0);
    // Completions arrive in any order; the index tells which file one belongs to.
    io_uring_sqe_set_data64(sync, k);
  }
  const int submitted = io_uring_submit_and_wait(&ring, static_cast<unsigned>(files.size()));
  // Nothing went to the kernel: the caller syncs the usual way.
  if (submitted <= 0) return false;
  int firstFailure = 0;
  size_t failed = 0;
  // Every submitted sync is collected, even after a failure. With 3 of 5 files submitted, three
  // completions are read here and the last two files go through fsync below.
  for (int seen = 0; seen < submitted; ++seen) {
    io_uring_cqe* completion = nullptr;
    const int waited = io_uring_wait_cqe(&ring, &completion);
    if (waited != 0) {
      // liburing returns the error as a negative number and does not set errno, so it is put where
      // a failed fsync would leave it.
      errno = -waited;
      ThrowFileError("Cannot sync", files.front().second);
    }
    if (completion->res < 0 && firstFailure == 0) {
      firstFailure = -completion->res;
      failed = io_uring_cqe_get_data64(completion);
    }
    io_uring_cqe_seen(&ring, completion);
  }
  if (firstFailure != 0) {
    errno = firstFailure;
    ThrowFileError("Cannot sync", files[failed].second);
  }
  // A queue that took only some of them: the rest the usual way.
  for (size_t k = static_cast<size_t>(submitted); k < files.size(); ++k)
    if (fsync(files[k].first) != 0) ThrowFileError("Cannot sync", files[k].second);
  return true;
}

}  // namespace

void SyncTogether(const std::vector<std::pair<int, std::string>>& files) {
  if (files.empty()) return;
  // One file gains nothing from the queue.
  if (files.size() > 1 && SyncThroughQueue(files)) return;
  for (const auto& [fd, name] : files)
    if (fsync(fd) != 0) ThrowFileError("Cannot sync", name);
}

void SyncFoldersTogether(const std::vector<std::string>& folders) {
  std::vector<UniqueFd> open;
  std::vector<std::pair<int, std::string>> files;
  for (const std::string& folder : folders) {
    // Syncing a folder makes the renames in it durable. The descriptors stay in open until
    // SyncTogether is done; an empty name means the current folder.
    open.emplace_back(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!open.back().Valid()) ThrowFileError("Cannot sync folder", folder);
    files.emplace_back(open.back().Get(), folder);
  }
  SyncTogether(files);
}

bool SyncBatch::Holds(const std::string& path) const {
  return std::any_of(staged_.begin(), staged_.end(), [&path](const Staged& s) { return s.File.Path() == path; });
}

// Compares the whole folder name, so a file in a subfolder does not count.
bool SyncBatch::HoldsIn(const std::string& folder) const {
  return std::any_of(staged_.begin(), staged_.end(),
                     [&folder](const Staged& s) { return FolderOf(s.File.Path()) == folder; });
}

void SyncBatch::Drop(const std::string& path) {
  std::erase_if(staged_, [&path](const Staged& s) { return s.File.Path() == path; });
}

void SyncBatch::Replace(const std::string& path, const std::string& bytes, int step) {
  // Written before the earlier content is dropped: if this throws, the batch is as it was.
  StagedFile file(path, bytes);
  for (const Staged& earlier : staged_)
    if (earlier.File.Path() == path) step = std::max(step, earlier.Step);
  Drop(path);
  staged_.push_back({std::move(file), step, false});
}

bool SyncBatch::Create(const std::string& path, const std::string& bytes, int step) {
  if (Holds(path)) return false;
  staged_.push_back({StagedFile(path, bytes), step, true});
  return true;
}

void SyncBatch::Commit() {
  // Taking the list out first leaves the batch empty even when something below throws.
  std::vector<Staged> staged = std::move(staged_);
  staged_.clear();
  // Temporaries are nobody's files yet: all of them are synced at once, whatever their step.
  std::vector<std::pair<int, std::string>> files;
  for (const Staged& s : staged) files.emplace_back(s.File.Fd(), s.File.Path());
  SyncTogether(files);
  std::stable_sort(staged.begin(), staged.end(), [](const Staged& a, const Staged& b) { return a.Step < b.Step; });
  for (auto first = staged.begin(); first != staged.end();) {
    // Steps staged as 2, 1, 2 are sorted to 1, 2, 2 and handled as two groups.
    const auto end = std::find_if(first, staged.end(), [first](const Staged& s) { return s.Step != first->Step; });
    std::set<std::string> folders;
    for (auto s = first; s != end; ++s) {
      s->File.PutInPlace(s->Exclusive);
      folders.insert(FolderOf(s->File.Path()));
    }
    // Has to finish before the next group starts; otherwise a crash could keep a later step's
    // rename and lose an earlier one.
    SyncFoldersTogether({folders.begin(), folders.end()});
    first = end;
  }
}
