#include "orvo/lock/WriteLock.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/lock/MonitorTransport.h"

namespace {
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{50};

// Calls that fail on a monitor that ends while this client uses it are made again on
// a new connection (to the monitor that replaces it) up to this often.
constexpr int kMostReconnects = 5;

void PauseBefore(MonitorClock::time_point deadline, std::chrono::milliseconds& pause) {
  std::this_thread::sleep_for(std::min<MonitorClock::duration>(pause, deadline - MonitorClock::now()));
  pause = std::min(pause * 2, kLongestPause);
}

MonitorClock::time_point WaitDeadline(const MonitorSettings& settings) {
  return MonitorClock::now() + std::chrono::seconds(std::max(settings.WaitSeconds, 0));
}

// True when the monitor granted the lock to this process before deadline. A monitor
// that ends while this client waits is replaced (started on demand) and asked again.
bool RequestFromMonitor(const MonitorSettings& settings, MonitorClock::time_point deadline) {
  MonitorConnection connection(settings);
  auto pause = kFirstPause;
  int failures = 0;
  for (;;) {
    const std::optional<std::string> answer = connection.Call("RequestWrite", deadline);
    if (answer && *answer == "0") return true;
    if (answer && *answer != "-1") return false;  // not the monitor's language
    if (!answer) {
      if (++failures > kMostReconnects) return false;
      connection.Close();
    }
    if (MonitorClock::now() >= deadline) return false;
    // Held by another request: ask again after a short pause that grows, not in a busy loop.
    PauseBefore(deadline, pause);
  }
}

}  // namespace

// "OK", or an "ERROR" line from a monitor that does not count this process as the
// holder (it started after this process took the lock, and the lock it hands out now
// is another's): either way the release has done all it should.
void TellMonitorFinished(const MonitorSettings& settings) {
  const auto deadline = WaitDeadline(settings);
  MonitorConnection connection(settings);
  auto pause = kFirstPause;
  for (int failures = 0;; ++failures) {
    const std::optional<std::string> answer = connection.Call("FinishedWriting", deadline);
    if (answer && (*answer == "OK" || answer->rfind("ERROR", 0) == 0)) return;
    if (answer)
      throw DiaryError("The write-lock monitor at " + settings.Socket + " answered FinishedWriting with " + *answer);
    connection.Close();
    if (failures >= kMostReconnects || MonitorClock::now() >= deadline)
      throw DiaryError("The write-lock monitor at " + settings.Socket + " did not answer FinishedWriting");
    PauseBefore(deadline, pause);
  }
}

WriteLockHold::WriteLockHold(const MonitorSettings& settings) : settings_(settings), held_(Acquire()) {}

bool WriteLockHold::Acquire() {
  if (const std::string problem = SocketPathProblem(settings_.Socket); !problem.empty())
    throw DiaryError("Cannot reach the write-lock monitor: " + problem);
  const auto deadline = WaitDeadline(settings_);
  if (settings_.StoreLock.empty()) return false;  // nowhere to take the kernel lock: never write
  if (!RequestFromMonitor(settings_, deadline)) return false;
  // Granted by the monitor; a writer that an earlier monitor let in may still be at
  // work, and the kernel lock waits for it.
  try {
    storeLock_ = FileLock::Take(settings_.StoreLock, deadline);
  } catch (const std::system_error&) {
    // No kernel lock, no writing: the action answers as unable to write.
  }
  if (storeLock_) return true;
  try {
    TellMonitorFinished(settings_);
  } catch (const DiaryError&) {
    // The monitor frees the lock of an ended holder; this request ends soon.
  }
  return false;
}

WriteLockHold::~WriteLockHold() {
  if (!held_) return;
  try {
    Release();
  } catch (...) {
    // Unwinding already, or nobody to tell: the monitor frees a lock whose holder has ended.
  }
}

void WriteLockHold::Release() {
  if (!held_) return;
  held_ = false;
  // The kernel lock first: whatever the monitor answers, the store is free again.
  storeLock_.reset();
  TellMonitorFinished(settings_);
}
