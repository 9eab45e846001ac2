// The monitor's one write-lock flag, its holder, and the five calls clients make on it.
// Kept free of sockets and processes so that it can be tested on its own.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <string>
#include <string_view>
#include <strings.h>

// The process on the other end of a connection. StartTime (clock ticks since boot,
// from /proc) tells a live process from a later one that got the same pid; 0 = unknown.
struct LockHolder {
  pid_t Pid = 0;  // 0 = unknown
  unsigned long long StartTime = 0;
};

// Answer to StartingWriting or FinishedWriting from a process that does not hold the lock.
inline constexpr const char* kNotTheHolder = "ERROR the write lock is held by another process";

class WriteCheck {
 public:
  // True while the holder's process still runs; asked only while the lock is held.
  using HolderRuns = std::function<bool(const LockHolder&)>;

  explicit WriteCheck(HolderRuns holderRuns) : holderRuns_(std::move(holderRuns)) {}

  bool WriteLockFree() const { return writeLockFree_; }
  const LockHolder& Holder() const { return holder_; }
  bool ShutDownAsked() const { return shutDownAsked_; }

  int32_t CanWrite() const { return writeLockFree_ ? 0 : -1; }

  // The test-and-set. A lock whose holder process has ended (killed while writing)
  // is freed first, so that it does not block every writer for ever. A monitor that
  // is ending grants nothing more.
  int32_t RequestWrite(const LockHolder& caller) {
    FreeIfHolderEnded();
    if (!writeLockFree_ || shutDownAsked_) return -1;
    Take(caller);
    return 0;
  }

  // Only a free lock is taken; the holder asking again is told yes.
  bool StartingWriting(const LockHolder& caller) {
    FreeIfHolderEnded();
    if (!writeLockFree_) return IsHolder(caller);
    if (shutDownAsked_) return false;
    Take(caller);
    return true;
  }

  // Only the holder's process frees the lock: a stray or late release from another
  // (a writer that outlived an earlier monitor, say) must not let a second writer in.
  bool FinishedWriting(const LockHolder& caller) {
    if (writeLockFree_) return true;
    if (!IsHolder(caller)) return false;
    writeLockFree_ = true;
    holder_ = LockHolder{};
    return true;
  }

  // Asked to end: no lock is granted from now on; the monitor ends once it is free.
  void ShutDown() { shutDownAsked_ = true; }

  void FreeIfHolderEnded() {
    if (!writeLockFree_ && holder_.Pid > 0 && !holderRuns_(holder_)) {
      writeLockFree_ = true;
      holder_ = LockHolder{};
    }
  }

  // One line of the wire protocol (without its LF) -> the answer line (without LF).
  // Method names compare without regard to case, as names called by late binding do.
  std::string Call(std::string_view method, const LockHolder& caller) {
    if (Is(method, "CanWrite")) return std::to_string(CanWrite());
    if (Is(method, "RequestWrite")) return std::to_string(RequestWrite(caller));
    if (Is(method, "StartingWriting")) {
      if (StartingWriting(caller)) return "OK";
      return writeLockFree_ ? "ERROR the monitor is ending" : kNotTheHolder;
    }
    if (Is(method, "FinishedWriting")) return FinishedWriting(caller) ? "OK" : kNotTheHolder;
    if (Is(method, "ShutDown")) {
      ShutDown();
      return "OK";
    }
    return "ERROR unknown method";
  }

 private:
  // The same process: a known pid, and the same start where both are known.
  bool IsHolder(const LockHolder& caller) const {
    return caller.Pid > 0 && caller.Pid == holder_.Pid &&
           (caller.StartTime == 0 || holder_.StartTime == 0 || caller.StartTime == holder_.StartTime);
  }

  void Take(const LockHolder& caller) {
    writeLockFree_ = false;
    holder_ = caller;
  }

  static bool Is(std::string_view method, std::string_view name) {
    return method.size() == name.size() && strncasecmp(method.data(), name.data(), name.size()) == 0;
  }

  HolderRuns holderRuns_;
  bool writeLockFree_ = true;  // every monitor process starts with the lock free
  LockHolder holder_;         // who took the lock, while it is held
  bool shutDownAsked_ = false;
};
