#include "orvo/lock/MonitorTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "base/UniqueFd.h"
#include "orvo/store/SiteConfig.h"

namespace {

constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{50};
// Monitors one client starts while waiting for one to answer. Each that loses the race
// to a monitor coming up ends at once; past this the client only waits for the socket.
constexpr int kMostStarts = 20;
// An answer is a short word; a peer sending more without LF is not the monitor.
constexpr size_t kLongestAnswer = 256;

// Rounded up: a wait of less than a millisecond still waits.
int MillisecondsLeft(MonitorClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - MonitorClock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60 * 60 * 1000));
}

// Sleeps for pause (never past deadline) and lets the next pause grow.
void PauseBefore(MonitorClock::time_point deadline, std::chrono::milliseconds& pause) {
  std::this_thread::sleep_for(std::min<MonitorClock::duration>(pause, deadline - MonitorClock::now()));
  pause = std::min(pause * 2, kLongestPause);
}

// Pauses like PauseBefore, but wakes early when a name is created in or moved into the
// watched folder (the monitor renames its socket into place once it listens).
void PauseOrWake(const UniqueFd& watch, MonitorClock::time_point deadline, std::chrono::milliseconds& pause) {
  if (!watch.Valid()) return PauseBefore(deadline, pause);
  const auto until = std::min<MonitorClock::time_point>(deadline, MonitorClock::now() + pause);
  pause = std::min(pause * 2, kLongestPause);
  if (!WaitForFolderChange(watch, until)) return;
  char events[4096];
  while (read(watch.Get(), events, sizeof events) > 0) {
  }
}

// Waits for events on fd until deadline; false on time-out or failure.
bool WaitFor(int fd, short events, MonitorClock::time_point deadline) {
  for (;;) {
    pollfd wait{fd, events, 0};
    const int ready = poll(&wait, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

UniqueFd WatchFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  UniqueFd watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (watch.Valid() && inotify_add_watch(watch.Get(), folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0)
    watch.Reset();
  return watch;
}

bool WaitForFolderChange(const UniqueFd& watch, MonitorClock::time_point until) {
  return WaitFor(watch.Get(), POLLIN, until);
}

pid_t StartMonitor(const std::string& program, const std::string& socket, int lingerSeconds, int idleSeconds) {
  std::vector<std::string> words = {program, "-automation", "--socket", socket};
  if (lingerSeconds > 0) words.insert(words.end(), {"--linger", std::to_string(lingerSeconds)});
  if (idleSeconds > 0) words.insert(words.end(), {"--idle-seconds", std::to_string(std::min(idleSeconds, 86400))});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Spawned, not forked: the child shares this process's memory until it runs the monitor,
  // so the request neither copies its page tables nor pays a fault for every page it
  // writes afterwards. posix_spawn reports a failed exec itself and reaps that child.
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return -1;
  }
  sigset_t none, standard;
  sigemptyset(&none);
  sigemptyset(&standard);
  for (int number : {SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&standard, number);
  int failure = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF);  // out of the web server's session
  if (failure == 0) failure = posix_spawnattr_setsigmask(&attributes, &none);
  if (failure == 0) failure = posix_spawnattr_setsigdefault(&attributes, &standard);
  if (failure == 0) failure = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
  if (failure == 0) failure = posix_spawn_file_actions_adddup2(&actions, 0, 1);
  if (failure == 0) failure = posix_spawn_file_actions_adddup2(&actions, 0, 2);
  // The CGI's standard output (and every other descriptor) must not stay open in the monitor.
  if (failure == 0) failure = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  if (failure == 0) failure = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failure != 0) {
    errno = failure;
    return -1;
  }
  return pid;
}

MonitorConnection::MonitorConnection(const MonitorSettings& settings) : settings_(settings) {}

MonitorConnection::~MonitorConnection() { Close(); }

void MonitorConnection::Close() {
  fd_.Reset();
  answered_ = false;
  received_.clear();
}

std::string SocketPathProblem(const std::string& path) {
  const size_t limit = sizeof(sockaddr_un{}.sun_path);
  if (path.empty()) return "no socket path is set ([monitor] Socket)";
  if (path.size() >= limit)
    return "the socket path " + path + " is " + std::to_string(path.size()) + " bytes long; the system allows at most " +
           std::to_string(limit - 1);
  return "";
}

bool MonitorConnection::Connect(MonitorClock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (settings_.Socket.empty() || settings_.Socket.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, settings_.Socket.c_str(), settings_.Socket.size() + 1);

  auto pause = kFirstPause;
  UniqueFd socketFolder;  // watched from the first start on
  for (;;) {
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return false;
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      fd_ = std::move(fd);
      answered_ = false;
      received_.clear();
      return true;
    }
    const int failure = errno;
    fd.Reset();
    if (failure == ENOENT || failure == ECONNREFUSED) {
      // Nothing answers: start a monitor, unless the one started before may still be
      // coming up. A started monitor that lost the race to another one ends at once
      // (status 0), and one that served others and went idle ends too; then start
      // again. One that ended with a failure (cannot bind, bad path) is not retried.
      if (started_ > 0) {
        int status = 0;
        const pid_t ended = waitpid(started_, &status, WNOHANG);
        if (ended == started_ && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return false;  // cannot serve
        if (ended == started_ || (ended < 0 && errno == ECHILD)) started_ = -1;
      }
      if (started_ <= 0 && !startFailed_ && starts_ < kMostStarts) {
        // Watched before the start, so that the socket cannot appear unnoticed in between.
        if (!socketFolder.Valid()) socketFolder = WatchFolderOf(settings_.Socket);
        started_ = StartMonitor(settings_.Program, settings_.Socket, settings_.LingerSeconds, settings_.IdleSeconds);
        if (started_ < 0) startFailed_ = true;
        ++starts_;
      }
      if (startFailed_) return false;
    } else if (failure != EAGAIN && failure != EINTR) {
      return false;  // EAGAIN: the monitor's queue of new connections is full for a moment
    }
    if (MonitorClock::now() >= deadline) return false;
    PauseOrWake(socketFolder, deadline, pause);
  }
}

bool MonitorConnection::SendLine(const std::string& line, MonitorClock::time_point deadline) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t sent = send(fd_.Get(), line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_.Get(), POLLOUT, deadline)) return false;
    } else if (!(sent < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> MonitorConnection::ReadLine(MonitorClock::time_point deadline) {
  for (;;) {
    const size_t end = received_.find('\n');
    if (end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (received_.size() > kLongestAnswer) return std::nullopt;
    char buffer[256];
    const ssize_t got = recv(fd_.Get(), buffer, sizeof buffer, 0);
    if (got > 0) {
      received_.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_.Get(), POLLIN, deadline)) return std::nullopt;
    } else if (!(got < 0 && errno == EINTR)) {
      return std::nullopt;  // closed or failed
    }
  }
}

std::optional<std::string> MonitorConnection::Call(const std::string& method,
                                                    MonitorClock::time_point deadline) {
  auto pause = kFirstPause;
  for (;;) {
    if (!fd_.Valid() && !Connect(deadline)) return std::nullopt;
    const bool sent = SendLine(method + "\n", deadline);
    std::optional<std::string> answer;
    if (sent) answer = ReadLine(deadline);
    if (answer) {
      answered_ = true;
      return answer;
    }
    // A monitor that was going idle may close a connection it never served; the call
    // was not carried out, so it is safe to connect again. A connection that answered
    // before belongs to a monitor that has ended: the call fails.
    const bool retry = !answered_ && MonitorClock::now() < deadline;
    Close();
    if (!retry) return std::nullopt;
    PauseBefore(deadline, pause);
  }
}
