#include "orvo/store/WriteLock.h"

#include <algorithm>
#include <thread>

#include "base/Errors.h"
#include "orvo/request/Paths.h"
#include "orvo/store/MonitorTransport.h"

namespace {
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{50};
}  // namespace

bool AcquireWriteLock() {
  if (const std::string problem = SocketPathProblem(MonitorSettings.Socket); !problem.empty())
    throw DiaryError("Cannot reach the write-lock monitor: " + problem);
  const auto deadline = tMonitorClock::now() + std::chrono::seconds(std::max(MonitorSettings.WaitSeconds, 0));
  tMonitorConnection connection(MonitorSettings.Socket, MonitorSettings.Program);
  auto pause = kFirstPause;
  for (;;) {
    const std::optional<std::string> answer = connection.Call("RequestWrite", deadline);
    if (!answer) return false;
    if (*answer == "0") return true;
    if (*answer != "-1") return false;  // not the monitor's language
    if (tMonitorClock::now() >= deadline) return false;
    // Held by another request: ask again after a short pause that grows, not in a busy loop.
    std::this_thread::sleep_for(std::min<tMonitorClock::duration>(pause, deadline - tMonitorClock::now()));
    pause = std::min(pause * 2, kLongestPause);
  }
}

void ReleaseWriteLock() {
  const std::optional<std::string> answer = CallMonitor("FinishedWriting");
  if (!answer) throw DiaryError("The write-lock monitor at " + MonitorSettings.Socket + " did not answer FinishedWriting");
  if (*answer != "OK")
    throw DiaryError("The write-lock monitor at " + MonitorSettings.Socket + " answered FinishedWriting with " + *answer);
}

tWriteLockHold::tWriteLockHold() : held_(AcquireWriteLock()) {}

tWriteLockHold::~tWriteLockHold() {
  if (!held_) return;
  try {
    Release();
  } catch (...) {
    // Unwinding already, or nobody to tell: the monitor frees a lock whose holder has ended.
  }
}

void tWriteLockHold::Release() {
  if (!held_) return;
  held_ = false;
  ReleaseWriteLock();
}
