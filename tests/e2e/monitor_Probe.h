// Test helpers for the write-lock monitor: raw calls on its socket, and processes
// started and awaited with a bound on every wait, so that no test can hang.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace probe {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A fresh folder under the temporary directory, removed with everything in it.
struct TempDir {
  std::string Path;  // ends with "/"
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-mon-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = pattern + "/";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};

// A connected socket, or -1.
inline int Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendText(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t sent = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// One line (without LF), read a byte at a time so nothing after it is consumed;
// nullopt on end of connection or when nothing comes within timeout.
inline std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout = 3s) {
  const auto deadline = Clock::now() + timeout;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char byte;
    if (read(fd, &byte, 1) != 1) return std::nullopt;  // sockets and pipes alike
    if (byte == '\n') return line;
    line += byte;
  }
}

inline std::optional<std::string> Ask(int fd, const std::string& method) {
  if (!SendText(fd, method + "\n")) return std::nullopt;
  return ReadLine(fd);
}

// One call on a fresh connection.
inline std::optional<std::string> AskOnce(const std::string& socketPath, const std::string& method) {
  const int fd = Connect(socketPath);
  if (fd < 0) return std::nullopt;
  auto answer = Ask(fd, method);
  close(fd);
  return answer;
}

class Gate;
void PassGate(Gate& gate);

// Starts a program with standard input and output on /dev/null (standard error kept, for
// diagnostics); with a gate, the program starts when the gate opens.
inline pid_t Spawn(const std::vector<std::string>& arguments, Gate* gate = nullptr) {
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (gate != nullptr) PassGate(*gate);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The wait status of a child that ends within timeout; nullopt while it still runs.
inline std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

inline bool ExitedCleanly(const std::optional<int>& status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

inline bool PathExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Ends whatever monitors a test leaves behind: children by pid, and any monitor still
// answering on the sockets (started on demand, not our child) by ShutDown.
struct MonitorCleanup {
  std::vector<pid_t> Children;
  std::vector<std::string> Sockets;
  ~MonitorCleanup() {
    for (const std::string& path : Sockets) {
      const int fd = Connect(path);
      if (fd < 0) continue;
      SendText(fd, "ShutDown\n");
      ReadLine(fd, 1s);
      close(fd);
    }
    for (pid_t pid : Children) {
      if (WaitExit(pid, 0ms)) continue;
      kill(pid, SIGKILL);
      WaitExit(pid, 2s);
    }
  }
};

// Children that wait on a shared gate, so that all of them start at the same moment.
class Gate {
 public:
  Gate() {
    if (pipe(fds_) != 0) throw std::runtime_error("pipe failed");
  }
  ~Gate() {
    Open();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  // In a child: blocks until the parent opens the gate.
  void Pass() {
    close(fds_[1]);
    char byte;
    while (read(fds_[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(fds_[0]);
  }
  void Open() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

inline void PassGate(Gate& gate) { gate.Pass(); }

}  // namespace probe
