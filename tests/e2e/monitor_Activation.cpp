// diarymon started by a service manager with its listening socket handed over
// (LISTEN_PID, LISTEN_FDS, the socket as descriptor 3): it serves that socket, binds
// none of its own, and leaves the socket to the manager when it ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/monitor_Probe.h"

namespace {

using namespace std::chrono_literals;
using probe::Ask;
using probe::AskOnce;

// The descriptor a service manager hands its first socket over as.
constexpr int kHandedOverFd = 3;

// Who LISTEN_PID names: the monitor itself, or another process (here its parent).
enum class ListenPid { Monitor, Another };

class MonitorActivation : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, handed_.c_str(), handed_.size() + 1);
    ASSERT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener_, 16), 0);
    cleanup_.Sockets = {handed_, own_};
  }
  void TearDown() override {
    if (listener_ >= 0) close(listener_);
  }

  // Starts diarymon as a service manager does: descriptor 3 is handed, LISTEN_FDS=1.
  // Standard error goes to errFd when given.
  pid_t Start(int handed, ListenPid listenPid, const std::vector<std::string>& switches, int errFd = -1) {
    std::vector<std::string> words = {DIARYMON_BINARY, "--socket", own_};
    words.insert(words.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 0);
      dup2(devNull, 1);
      if (errFd >= 0) dup2(errFd, 2);
      // dup2 clears close-on-exec on the copy; a descriptor already at 3 needs it cleared.
      if (handed == kHandedOverFd) fcntl(handed, F_SETFD, 0);
      else dup2(handed, kHandedOverFd);
      setenv("LISTEN_FDS", "1", 1);
      setenv("LISTEN_PID", std::to_string(listenPid == ListenPid::Monitor ? getpid() : getppid()).c_str(), 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    cleanup_.Children.push_back(pid);
    // The manager keeps its copy; this test lets the monitor hold the only one.
    close(listener_);
    listener_ = -1;
    return pid;
  }

  probe::TempDir dir_;
  std::string handed_ = dir_.Path + "handed.sock";  // the manager's socket
  std::string own_ = dir_.Path + "own.sock";        // --socket, for a monitor without one
  int listener_ = -1;
  probe::MonitorCleanup cleanup_;
};

TEST_F(MonitorActivation, TheHandedOverSocketIsServedAndStaysWhenTheMonitorEnds) {
  const pid_t monitor = Start(listener_, ListenPid::Monitor, {});
  const int holder = probe::Connect(handed_);
  ASSERT_GE(holder, 0);
  EXPECT_EQ(Ask(holder, "RequestWrite"), "0");
  EXPECT_EQ(AskOnce(handed_, "RequestWrite"), "-1");
  EXPECT_EQ(Ask(holder, "FinishedWriting"), "OK");
  EXPECT_EQ(AskOnce(handed_, "CanWrite"), "0");
  EXPECT_EQ(Ask(holder, "ShutDown"), "OK");
  close(holder);
  EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 20s)));
  // The socket is the manager's; the monitor made no socket or lock file of its own.
  struct stat info {};
  ASSERT_EQ(stat(handed_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_FALSE(probe::PathExists(own_));
  EXPECT_FALSE(probe::PathExists(own_ + ".lock"));
}

TEST_F(MonitorActivation, AMonitorStartedForAClientEndsWhenIdleAndLeavesTheSocket) {
  const pid_t monitor = Start(listener_, ListenPid::Monitor, {"-automation"});
  EXPECT_EQ(AskOnce(handed_, "CanWrite"), "0");
  EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 30s)));
  EXPECT_TRUE(probe::PathExists(handed_));
  EXPECT_FALSE(probe::PathExists(own_));
}

TEST_F(MonitorActivation, ASocketHandedToAnotherProcessIsLeftAlone) {
  const pid_t monitor = Start(listener_, ListenPid::Another, {});
  ASSERT_TRUE(probe::Eventually(
      [&] {
        struct stat info {};
        return stat(own_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
      },
      10s))
      << "the monitor did not serve its own socket";
  EXPECT_EQ(AskOnce(own_, "CanWrite"), "0");
  EXPECT_EQ(AskOnce(own_, "ShutDown"), "OK");
  EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 20s)));
  EXPECT_FALSE(probe::PathExists(own_));
}

TEST_F(MonitorActivation, AHandedOverDescriptorThatIsNoListeningSocketIsRefused) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  int errors[2];
  ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
  const pid_t monitor = Start(pair[0], ListenPid::Monitor, {}, errors[1]);
  close(errors[1]);
  close(pair[0]);
  close(pair[1]);
  const auto status = probe::WaitExit(monitor, 20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  std::string message;
  char buffer[256];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(got));
  close(errors[0]);
  EXPECT_NE(message.find("diarymon: descriptor 3 handed over by LISTEN_FDS is not a listening Unix-domain stream socket"),
            std::string::npos)
      << message;
  EXPECT_FALSE(probe::PathExists(own_));
}

}  // namespace
