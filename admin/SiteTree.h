// A folder of the site (admin, diary, a restore's new copy) reached through its
// descriptor: every path below it is opened without following a link at any step
// (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS), so a link planted by the
// web server's user can never lead a change out of the folder or onto another file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "base/UniqueFd.h"

class SiteTree {
 public:
  // The folder itself must be a folder, not a link to one (AdminError otherwise).
  explicit SiteTree(const std::string& folder);

  const std::string& Folder() const { return folder_; }
  int Fd() const { return fd_.Get(); }

  // relative: "name" or "a/b/name", no "..", no leading "/". -1 with errno on failure.
  int Open(const std::string& relative, int flags, mode_t mode = 0) const;
  // The entry itself (a link is reported as a link); nullopt when it does not exist.
  std::optional<struct stat> Stat(const std::string& relative) const;
  // The names in a folder (without "." and ".."), sorted.
  std::vector<std::string> List(const std::string& relative) const;

  // Makes the folder and each missing folder above it, each with mode.
  void MakeFolders(const std::string& relative, mode_t mode) const;
  // A new file (temporary beside it, synced, renamed over the old), exactly mode.
  void Replace(const std::string& relative, const std::string& bytes, mode_t mode) const;
  // Removes a file, or a link itself; a missing one is fine.
  void Remove(const std::string& relative) const;
  // Removes a folder and everything in it, never following a link; a missing one is fine.
  void RemoveTree(const std::string& relative) const;
  // Owner and mode of an entry, set through a descriptor of the entry itself: a link
  // in its place is left alone (false).
  bool SetMode(const std::string& relative, mode_t mode) const;
  bool SetOwner(const std::string& relative, uid_t uid, gid_t gid) const;

 private:
  std::string folder_;  // ends with "/"
  UniqueFd fd_;
};

// relative split into its folder ("" for none) and its last name.
std::pair<std::string, std::string> SplitLast(const std::string& relative);
// True for a name of a path below a folder: no "", ".", ".." steps, not absolute.
bool IsPlainRelative(const std::string& relative);
