// Store files replaced together, in the order an interruption must respect. Each file is
// written beside its place at once; on commit all of them are synced together (one wait
// for the disk), then step by step each step's files are put in place and their distinct
// folders synced together. A file of a later step is never in place before every file of
// an earlier step is durably there; the files of one step go in place in any order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/Files.h"

class SyncBatch {
 public:
  // Stages path's new content for the given step. Staging a file again drops the earlier
  // content; the file then goes in place with the later of the two steps. Throws
  // DiaryError when the content cannot be written beside path.
  void Replace(const std::string& path, const std::string& bytes, int step);
  // Stages a new file that is put in place only where no file is (an existing one stays
  // as it is); false, staging nothing, when path is already staged.
  bool Create(const std::string& path, const std::string& bytes, int step);
  bool Empty() const { return staged_.empty(); }
  bool Holds(const std::string& path) const;
  // Whether a file staged to go into folder (ending in "/") is waiting.
  bool HoldsIn(const std::string& folder) const;

  // Puts everything staged in place, durably, step by step, and empties the batch. Throws
  // DiaryError when a sync or a rename fails: the files of the steps before are in place,
  // nothing of that step's or later steps' temporaries is left behind.
  void Commit();
  // Forgets everything staged; no temporary is left behind.
  void Clear() { staged_.clear(); }

 private:
  struct Staged {
    StagedFile File;
    int Step;
    bool Exclusive;
  };
  void Drop(const std::string& path);
  std::vector<Staged> staged_;
};

// Syncs the open files together, so that their writes to the disk overlap: through the
// kernel's submission queue, or one after another where it offers none. Each item is a
// descriptor and the name a failure reports. Throws DiaryError for the first that failed.
void SyncTogether(const std::vector<std::pair<int, std::string>>& files);
// Syncs the folders together, as SyncTogether does for files.
void SyncFoldersTogether(const std::vector<std::string>& folders);
