// The client side of the write lock: the monitor's flag (diarymon) and, beside it, a
// kernel lock on a file in the admin folder that the writer holds for its whole
// write section. The kernel frees that lock when its holder ends and never hands it
// to two processes, so a killed or restarted monitor, a ShutDown or a stray release
// cannot let a second writer into the store.
#pragma once

#include <chrono>
#include <string>

#include "orvo/store/SiteConfig.h"

// Opens (creating) path and takes an exclusive kernel lock (flock) on it, waiting at
// most until deadline. The descriptor that holds the lock, or -1 (errno set). Any
// program that writes the store takes this lock first.
int TakeStoreLock(const std::string& path, std::chrono::steady_clock::time_point deadline);
// Gives the lock back (closes the descriptor); -1 is ignored.
void GiveBackStoreLock(int fd);

// True when this request now holds both locks; false when no monitor can be reached
// or started, or [monitor] WaitSeconds passed.
bool AcquireWriteLock(const MonitorSettings& settings);
// Gives both back. Throws DiaryError when the monitor cannot be reached.
void ReleaseWriteLock(const MonitorSettings& settings);

// Holds the lock for a scope and gives it back on every path, exceptions included.
class WriteLockHold {
 public:
  explicit WriteLockHold(const MonitorSettings& settings);
  ~WriteLockHold();
  WriteLockHold(const WriteLockHold&) = delete;
  WriteLockHold& operator=(const WriteLockHold&) = delete;
  bool Held() const { return held_; }
  // Gives the lock back now (throws like ReleaseWriteLock).
  void Release();

 private:
  MonitorSettings settings_;
  bool held_ = false;
};
