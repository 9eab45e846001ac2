// The road from a diary request to the write-lock monitor: a Unix-domain stream
// socket on which the client writes one method name and LF and reads one answer line.
// When nothing answers on the socket, the monitor is started on demand.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/UniqueFd.h"
#include "orvo/store/SiteConfig.h"

using MonitorClock = std::chrono::steady_clock;

// One connection to the monitor; it may carry several calls. Opened by the first call.
// Why path cannot name a Unix-domain socket (empty, or too long for the system's
// address of 108 bytes with its terminating zero); empty when it can.
std::string SocketPathProblem(const std::string& path);

class MonitorConnection {
 public:
  // The monitor's socket, and the program started on demand with its linger and idle times.
  explicit MonitorConnection(const MonitorSettings& settings);
  ~MonitorConnection();
  MonitorConnection(const MonitorConnection&) = delete;
  MonitorConnection& operator=(const MonitorConnection&) = delete;

  // The answer line (without LF); nullopt when the monitor could not be reached or
  // started before deadline, or the connection failed after it had answered before
  // (the monitor ended while this client was using it).
  std::optional<std::string> Call(const std::string& method, MonitorClock::time_point deadline);
  void Close();

 private:
  bool Connect(MonitorClock::time_point deadline);
  bool SendLine(const std::string& line, MonitorClock::time_point deadline);
  std::optional<std::string> ReadLine(MonitorClock::time_point deadline);

  MonitorSettings settings_;
  UniqueFd fd_;
  bool answered_ = false;  // this connection has answered a call
  std::string received_;   // bytes after the last answer line
  pid_t started_ = -1;     // the monitor this client started, while it may still run
  bool startFailed_ = false;
  int starts_ = 0;         // monitors started by this connection
};

// Starts the monitor for a client: new session, standard input, output and error on
// /dev/null (the web server waits for the CGI's output to close), no other inherited
// descriptors, "-automation --socket socket", "--linger N" for a linger above 0 and
// "--idle-seconds N" for an idle time above 0. The pid, or -1 with errno set when the
// program could not be started.
pid_t StartMonitor(const std::string& program, const std::string& socket, int lingerSeconds = 0, int idleSeconds = 0);

// A watch on the folder of path that reports names created in it or moved into it; not
// valid where the system offers no such watch.
UniqueFd WatchFolderOf(const std::string& path);
// Whether the watched folder changed before until (false on time-out). Its events stay
// unread.
bool WaitForFolderChange(const UniqueFd& watch, MonitorClock::time_point until);
