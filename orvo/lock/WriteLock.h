// The client side of the write lock: the monitor's flag (diarymon) and, beside it, a
// kernel lock on a file in the admin folder that the writer holds for its whole
// write section. The kernel frees that lock when its holder ends and never hands it
// to two processes, so a killed or restarted monitor, a ShutDown or a stray release
// cannot let a second writer into the store.
#pragma once

#include <optional>
#include <string>

#include "base/FileLock.h"
#include "orvo/store/SiteConfig.h"

// Tells the monitor that this process has finished writing. Throws DiaryError when the
// monitor cannot be reached or answers outside its protocol.
void TellMonitorFinished(const MonitorSettings& settings);

// The write lock, taken for a scope and given back on every path, exceptions included.
// Held() is true when the constructor got both locks; false when no monitor can be
// reached or started, or [monitor] WaitSeconds passed.
class WriteLockHold {
 public:
  explicit WriteLockHold(const MonitorSettings& settings);
  ~WriteLockHold();
  WriteLockHold(const WriteLockHold&) = delete;
  WriteLockHold& operator=(const WriteLockHold&) = delete;
  bool Held() const { return held_; }
  // Gives both locks back now. Throws DiaryError when the monitor cannot be reached.
  void Release();

 private:
  bool Acquire();

  MonitorSettings settings_;
  std::optional<FileLock> storeLock_;  // the kernel lock (StoreLock) while held
  bool held_ = false;
};
