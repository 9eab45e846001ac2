// The client side of the write lock held by the monitor (diarymon).
#pragma once

// True when this request now holds the lock; false when no monitor can be reached
// or started, or [monitor] WaitSeconds passed.
bool AcquireWriteLock();
// Gives the lock back. Throws DiaryError when the monitor cannot be reached.
void ReleaseWriteLock();

// Holds the lock for a scope and gives it back on every path, exceptions included.
class tWriteLockHold {
 public:
  tWriteLockHold();
  ~tWriteLockHold();
  tWriteLockHold(const tWriteLockHold&) = delete;
  tWriteLockHold& operator=(const tWriteLockHold&) = delete;
  bool Held() const { return held_; }
  // Gives the lock back now (throws like ReleaseWriteLock).
  void Release();

 private:
  bool held_ = false;
};
