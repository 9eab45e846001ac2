#include "Processes.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProcStat {
  char State = '?';
  unsigned long long StartTime = 0;
};

// /proc/<pid>/stat: the state is the field after the command name in parentheses
// (which may itself hold blanks and ')'), the start time is field 22.
bool ReadProcStat(pid_t pid, ProcStat& stat) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!file || !std::getline(file, line)) return false;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  fields >> stat.State;
  std::string skipped;
  for (int field = 4; field < 22 && fields; ++field) fields >> skipped;  // ppid .. itrealvalue
  fields >> stat.StartTime;
  return static_cast<bool>(fields);
}

}  // namespace

LockHolder PeerOf(int fd) {
  LockHolder peer;
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.pid <= 0) return peer;
  peer.Pid = credentials.pid;
  ProcStat stat;
  if (ReadProcStat(peer.Pid, stat)) peer.StartTime = stat.StartTime;
  return peer;
}

bool ProcessRuns(const LockHolder& holder) {
  if (holder.Pid <= 0) return true;  // unknown holder: never freed behind its back
  ProcStat stat;
  if (ReadProcStat(holder.Pid, stat)) {
    if (stat.State == 'Z' || stat.State == 'X') return false;
    return holder.StartTime == 0 || stat.StartTime == holder.StartTime;
  }
  // /proc may hide other users' processes; the kernel still knows whether the pid exists.
  return !(kill(holder.Pid, 0) != 0 && errno == ESRCH);
}
