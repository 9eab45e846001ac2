// The monitor's one write-lock flag and the five calls clients make on it.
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
struct tLockHolder {
  pid_t Pid = 0;  // 0 = unknown
  unsigned long long StartTime = 0;
};

class tWriteCheck {
 public:
  // True while the holder's process still runs; asked only by RequestWrite when the lock is held.
  using tHolderRuns = std::function<bool(const tLockHolder&)>;

  explicit tWriteCheck(tHolderRuns holderRuns) : holderRuns_(std::move(holderRuns)) {}

  bool WriteLockFree() const { return writeLockFree_; }
  const tLockHolder& Holder() const { return holder_; }
  bool ShutDownAsked() const { return shutDownAsked_; }

  int32_t CanWrite() const { return writeLockFree_ ? 0 : -1; }

  // The test-and-set. A lock whose holder process has ended (killed while writing)
  // is freed first, so that it does not block every writer for ever.
  int32_t RequestWrite(const tLockHolder& caller) {
    if (!writeLockFree_ && holder_.Pid > 0 && !holderRuns_(holder_)) FinishedWriting();
    if (!writeLockFree_) return -1;
    StartingWriting(caller);
    return 0;
  }

  void StartingWriting(const tLockHolder& caller) {
    if (!writeLockFree_) return;
    writeLockFree_ = false;
    holder_ = caller;
  }

  // Any client may free the lock, whoever took it.
  void FinishedWriting() {
    if (writeLockFree_) return;
    writeLockFree_ = true;
    holder_ = tLockHolder{};
  }

  void ShutDown() { shutDownAsked_ = true; }

  // One line of the wire protocol (without its LF) -> the answer line (without LF).
  // Method names compare without regard to case, as names called by late binding do.
  std::string Call(std::string_view method, const tLockHolder& caller) {
    if (Is(method, "CanWrite")) return std::to_string(CanWrite());
    if (Is(method, "RequestWrite")) return std::to_string(RequestWrite(caller));
    if (Is(method, "StartingWriting")) {
      StartingWriting(caller);
      return "OK";
    }
    if (Is(method, "FinishedWriting")) {
      FinishedWriting();
      return "OK";
    }
    if (Is(method, "ShutDown")) {
      ShutDown();
      return "OK";
    }
    return "ERROR unknown method";
  }

 private:
  static bool Is(std::string_view method, std::string_view name) {
    return method.size() == name.size() && strncasecmp(method.data(), name.data(), name.size()) == 0;
  }

  tHolderRuns holderRuns_;
  bool writeLockFree_ = true;  // every monitor process starts with the lock free
  tLockHolder holder_;         // who took the lock, while it is held
  bool shutDownAsked_ = false;
};
