// The site an orvo.ini describes, and the locks and ownership rules every command
// that changes it follows.
#pragma once

#include <string>

struct AdminSite {
  std::string Ini;
  std::string AdminPath;  // ends with "/"
  std::string DiaryPath;  // ends with "/"
  std::string PasswordFile;
  std::string WebRoot;  // may be empty
};

// One administrator at a time: every command reads, changes and rewrites whole files.
class AdminLock {
 public:
  explicit AdminLock(const std::string& adminPath);
  ~AdminLock();
  AdminLock(const AdminLock&) = delete;
  AdminLock& operator=(const AdminLock&) = delete;

 private:
  int fd_ = -1;
};

// The store's write lock, the one every diary request that writes takes: held from
// construction to destruction, or AdminError. A monitor this tool has to start runs
// as the owner of the admin folder, so the web server's requests can reach it.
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
