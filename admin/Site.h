// The site an orvo.ini describes, and the locks and ownership rules every command
// that changes it follows.
#pragma once

#include <optional>
#include <string>

#include "base/FileLock.h"

struct AdminSite {
  std::string Ini;  // the machine's settings; root's own where the site is another user's
  // Where the entry counter is kept ([ids] CounterFile, else the ini itself): a file the
  // site's owner writes.
  std::string CounterFile;
  std::string AdminPath;  // ends with "/"
  std::string DiaryPath;  // ends with "/"
  std::string PasswordFile;
  std::string WebRoot;  // may be empty
};

// One administrator at a time: every command reads, changes and rewrites whole files.
class AdminLock {
 public:
  explicit AdminLock(const std::string& adminPath);

 private:
  std::optional<FileLock> lock_;
};

// Run by root: from here on the command acts as the site's owner (the owner of the
// admin folder), root's rights kept only for RootStep. Nothing for anybody else.
void WorkAsSiteOwner(const AdminSite& site);

// The store's write lock, the one every diary request that writes takes: held from
// construction to destruction, or AdminError. A monitor this tool has to start runs
// as the site's owner (WorkAsSiteOwner comes first), so the web server's requests can
// reach it, and is the program root's own settings name.
class StoreWriteLock {
 public:
  explicit StoreWriteLock(const AdminSite& site);
  ~StoreWriteLock();
  StoreWriteLock(const StoreWriteLock&) = delete;
  StoreWriteLock& operator=(const StoreWriteLock&) = delete;
};

// Folders and files made for the web server belong to whoever owns the diary folder
// (only root can hand them over; others keep them as their own).
void HandOver(const std::string& path, const std::string& diaryPath, bool groupOnly);
