#include "Server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "Monitor.h"
#include "Processes.h"

namespace {

// A method name is a short word; anything longer without LF is not a client of ours.
constexpr size_t kLongestLine = 256;
// Answers a client has not read yet; past this the client is dropped.
constexpr size_t kMostUnread = 64 * 1024;
using Clock = std::chrono::steady_clock;

// Started on demand for a client that never connects (it died first): end after this.
constexpr std::chrono::seconds kFirstClientGrace{10};
// Connections served at once, and of them from one process. A writer uses one at a time.
constexpr size_t kMostConnections = 256;
constexpr size_t kMostPerProcess = 16;
// While ending with the lock held: how often to look whether the holder still runs.
constexpr std::chrono::milliseconds kHolderCheckPause{100};
// A lingering monitor looks this often whether its socket is still at the path.
constexpr std::chrono::milliseconds kPathCheckEvery{1000};

volatile sig_atomic_t StopSignal = 0;
void OnStopSignal(int) { StopSignal = 1; }

void Complain(const std::string& what, const std::string& path) {
  std::fprintf(stderr, "diarymon: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(errno));
}

struct Connection {
  int Fd = -1;
  LockHolder Peer;
  std::string In;   // received, not yet a whole line
  std::string Out;  // answers not yet sent
  bool Closing = false;  // send what is left, then close
  bool Dead = false;
  std::chrono::steady_clock::time_point LastHeard;  // accepted, or last bytes received
};

class Server {
 public:
  Server(std::string path, int listener, const ServerOptions& options)
      : path_(std::move(path)),
        listener_(listener),
        ownsPath_(options.HandedOver < 0),
        onDemand_(options.OnDemand),
        linger_(std::max(options.LingerSeconds, 0)),
        idle_(std::chrono::seconds(std::max(options.IdleSeconds, 1))),
        check_(ProcessRuns) {
    struct stat own {};
    if (stat(path_.c_str(), &own) == 0) socketInode_ = own.st_ino;
  }
  ~Server() {
    for (Connection& connection : connections_) close(connection.Fd);
  }

  int Run() {
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, number);
    // Stop signals are only taken inside ppoll, so none is lost between the check and the wait.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);

    int status = 0;
    const auto started = Clock::now();
    for (;;) {
      // Asked to end (ShutDown or a signal): nothing more is granted, and a held lock is
      // waited for, so that the next monitor never hands out a lock still in use.
      const bool ending = StopSignal || check_.ShutDownAsked();
      if (ending) {
        check_.ShutDown();
        check_.FreeIfHolderEnded();
        if (check_.WriteLockFree()) break;
      }
      std::vector<pollfd> waits;
      // At the cap, new clients wait in the listen queue until a connection closes.
      waits.push_back({listener_, static_cast<short>(connections_.size() < kMostConnections ? POLLIN : 0), 0});
      std::optional<Clock::time_point> wakeUp;
      auto wakeBy = [&wakeUp](Clock::time_point when) {
        if (!wakeUp || when < *wakeUp) wakeUp = when;
      };
      for (const Connection& connection : connections_) {
        short events = connection.Closing ? 0 : POLLIN;
        if (!connection.Out.empty()) events |= POLLOUT;
        waits.push_back({connection.Fd, events, 0});
        wakeBy(connection.LastHeard + idle_);
      }
      if (const auto until = EndTime(started)) {
        const auto now = Clock::now();
        if (now >= *until || (idleSince_ && !StillAtPath())) break;
        // While lingering, wake now and then to see whether the socket is still ours.
        wakeBy(idleSince_ ? std::min(*until, now + kPathCheckEvery) : *until);
      }
      if (ending) wakeBy(Clock::now() + kHolderCheckPause);  // a killed holder sends nothing
      timespec pause{};
      if (wakeUp) {
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(*wakeUp - Clock::now()).count() + 1);
        pause.tv_sec = left / 1000;
        pause.tv_nsec = (left % 1000) * 1000000;
      }
      const int ready = ppoll(waits.data(), waits.size(), wakeUp ? &pause : nullptr, &waitMask);
      if (ready < 0) {
        if (errno == EINTR) continue;
        Complain("cannot wait on", path_);
        status = 1;
        break;
      }
      // Calls are carried out one after another, in this one thread: RequestWrite's
      // test-and-set cannot interleave with another client's call.
      const auto now = Clock::now();
      for (size_t index = 1; index < waits.size(); ++index) {
        Connection& connection = connections_[index - 1];
        if (waits[index].revents != 0) Serve(connection, waits[index].revents, now);
        // A client that says nothing for the idle time gives its place to others; the
        // lock is its process's, not its connection's, so a held lock stays held.
        if (now - connection.LastHeard >= idle_) connection.Dead = true;
      }
      std::erase_if(connections_, [](const Connection& connection) {
        if (connection.Dead) close(connection.Fd);
        return connection.Dead;
      });
      if (waits[0].revents & POLLIN) AcceptAll();
    }
    // Gone from the path first (the lock file is still ours), so that a client told "OK"
    // to ShutDown finds no monitor; then the last answers go out. A handed-over socket
    // stays: its next client has the service manager start a new monitor.
    if (ownsPath_) unlink(path_.c_str());
    for (Connection& connection : connections_) Send(connection);
    return status;
  }

 private:
  // When an on-demand monitor ends unless a client comes: the grace for its first
  // client, or the linger after it fell idle (no connection, lock free). Pending
  // connections were accepted in the last round, so "no connection" is the truth.
  std::optional<Clock::time_point> EndTime(Clock::time_point started) {
    if (!onDemand_) return std::nullopt;
    if (!everConnected_) return started + kFirstClientGrace;
    if (!connections_.empty() || !check_.WriteLockFree()) {
      idleSince_.reset();
      return std::nullopt;
    }
    if (!idleSince_) idleSince_ = Clock::now();
    return *idleSince_ + linger_;
  }

  // A socket removed or replaced at the path reaches no client: nothing to linger for.
  // A handed-over socket is the service manager's to keep or remove.
  bool StillAtPath() const {
    if (!ownsPath_) return true;
    struct stat now {};
    return stat(path_.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_ino == socketInode_;
  }

  void AcceptAll() {
    for (;;) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE) usleep(10000);  // no busy loop while out of fds
        return;
      }
      Connection connection;
      connection.Fd = fd;
      connection.Peer = PeerOf(fd);
      connection.LastHeard = Clock::now();
      everConnected_ = true;
      // One process may not take every place: past its share it is told so and dropped.
      const auto itsOwn = std::count_if(connections_.begin(), connections_.end(), [&](const Connection& other) {
        return other.Peer.Pid == connection.Peer.Pid;
      });
      if (itsOwn >= static_cast<long>(kMostPerProcess)) {
        static const char refusal[] = "ERROR too many connections from one process\n";
        (void)!send(fd, refusal, sizeof refusal - 1, MSG_NOSIGNAL);
        close(fd);
        continue;
      }
      connections_.push_back(std::move(connection));
      if (connections_.size() >= kMostConnections) return;
    }
  }

  void Serve(Connection& connection, short revents, Clock::time_point now) {
    if (revents & POLLIN) {
      connection.LastHeard = now;
      Receive(connection);
    }
    else if (revents & (POLLERR | POLLHUP | POLLNVAL)) connection.Dead = true;
    if (!connection.Dead) Send(connection);
    if (connection.Closing && connection.Out.empty()) connection.Dead = true;
  }

  void Receive(Connection& connection) {
    char buffer[512];
    for (;;) {
      const ssize_t got = recv(connection.Fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        connection.In.append(buffer, static_cast<size_t>(got));
        if (connection.In.size() > kLongestLine + 1 + kMostUnread) break;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got < 0) {
        connection.Dead = true;
        return;
      }
      connection.Closing = true;  // the client has sent all it will: answer, then close
      break;
    }
    size_t begin = 0;
    for (size_t end; (end = connection.In.find('\n', begin)) != std::string::npos; begin = end + 1) {
      std::string_view line(connection.In.data() + begin, end - begin);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      connection.Out += check_.Call(line, connection.Peer);
      connection.Out += '\n';
      if (check_.ShutDownAsked()) {
        connection.Closing = true;
        break;
      }
    }
    connection.In.erase(0, begin);
    if (connection.In.size() > kLongestLine) {
      connection.Out += "ERROR line too long\n";
      connection.In.clear();
      connection.Closing = true;
    }
    if (connection.Out.size() > kMostUnread) connection.Dead = true;
  }

  static void Send(Connection& connection) {
    while (!connection.Out.empty()) {
      const ssize_t sent = send(connection.Fd, connection.Out.data(), connection.Out.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        connection.Out.erase(0, static_cast<size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      connection.Dead = true;
      return;
    }
  }

  std::string path_;
  int listener_;
  bool ownsPath_;
  bool onDemand_;
  std::chrono::seconds linger_;
  Clock::duration idle_;
  bool everConnected_ = false;
  std::optional<Clock::time_point> idleSince_;
  ino_t socketInode_ = 0;
  WriteCheck check_;
  std::vector<Connection> connections_;
};

}  // namespace

namespace {

void CatchStopSignals() {
  struct sigaction ignore {}, stop {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &stop, nullptr);
}

}  // namespace

int RunMonitor(const ServerOptions& options) {
  if (options.HandedOver >= 0) {
    // The service manager made the socket and runs one monitor for it at a time.
    CatchStopSignals();
    int status;
    {
      Server server(options.Socket, options.HandedOver, options);
      status = server.Run();
    }
    close(options.HandedOver);
    return status;
  }
  const std::string& path = options.Socket;
  // The socket is bound under this name and renamed into place once it listens, so
  // that a client never finds a socket file that refuses connections.
  const std::string boundPath = path + ".new";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || boundPath.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "diarymon: socket path is empty or longer than %zu bytes: %s\n",
                 sizeof address.sun_path - 1 - (boundPath.size() - path.size()), path.c_str());
    return 1;
  }
  std::memcpy(address.sun_path, boundPath.c_str(), boundPath.size() + 1);

  umask(077);  // the socket and its lock file are the diary user's alone
  CatchStopSignals();

  // One monitor per socket: whoever holds this lock owns the socket path. It is taken
  // before a stale socket file is replaced, so a second monitor never touches a live one.
  const std::string lockPath = path + ".lock";
  const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    Complain("cannot open", lockPath);
    return 1;
  }
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool otherRuns = errno == EWOULDBLOCK;
    if (!otherRuns) Complain("cannot lock", lockPath);
    close(lockFd);
    return otherRuns ? 0 : 1;
  }

  // A socket file left by a monitor that was killed is replaced; anything else is not ours.
  for (const std::string& name : {path, boundPath}) {
    struct stat existing {};
    if (lstat(name.c_str(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
      std::fprintf(stderr, "diarymon: %s exists and is not a socket; not touching it\n", name.c_str());
      close(lockFd);
      return 1;
    }
  }
  unlink(boundPath.c_str());

  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0 || rename(boundPath.c_str(), path.c_str()) != 0) {
    Complain("cannot listen on", path);
    unlink(boundPath.c_str());
    if (listener >= 0) close(listener);
    close(lockFd);
    return 1;
  }

  int status;
  {
    Server server(path, listener, options);
    status = server.Run();
  }
  close(listener);
  close(lockFd);
  return status;
}
