// The built diarymon on its socket: the protocol, one monitor per socket, the lock
// of a killed holder, and how long the monitor lives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <latch>
#include <thread>

#include "e2e/monitor_Probe.h"

namespace {

using namespace std::chrono_literals;
using probe::Ask;

// Gives each test its own directory and socket path, so monitors of different tests never meet.
// Tests call Start, then talk through one kept connection (Open and Ask) or through
// probe::AskOnce. The lock belongs to the calling process and not to a connection, so the tests
// fork a child wherever a second party is needed.
class MonitorDaemon : public ::testing::Test {
 protected:
  void SetUp() override { cleanup_.Sockets.push_back(socket_); }

  // Starts diarymon on this test's socket and waits until it answers.
  pid_t Start(const std::vector<std::string>& switches = {}) {
    std::vector<std::string> arguments = {DIARYMON_BINARY, "--socket", socket_};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    const pid_t pid = probe::Spawn(arguments);
    // Recorded before the wait, so the cleanup knows the pid even when the monitor does not come
    // up.
    cleanup_.Children.push_back(pid);
    WaitUntilServing();
    return pid;
  }

  // A void function because ASSERT_TRUE returns from the function it stands in, which Start,
  // returning a pid, could not allow. A failed wait leaves only this function; Start still returns
  // the pid.
  void WaitUntilServing() {
    // Connecting and leaving again would end an on-demand monitor; only look for the socket.
    const bool serving = probe::Eventually(
        [&] {
          struct stat info {};
          return stat(socket_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
        },
        3s);
    ASSERT_TRUE(serving) << "the monitor did not come up on " << socket_;
  }

  // Uses EXPECT because it returns a value: after a failed connect the test goes on with a
  // negative descriptor. The caller closes what it gets.
  int Open() {
    const int fd = probe::Connect(socket_);
    EXPECT_GE(fd, 0) << "cannot connect to " << socket_;
    return fd;
  }

  // The order matters: socket_ is built from dir_.Path, so dir_ comes first, and cleanup_ comes
  // last so that it is destroyed while the directory still exists.
  probe::TempDir dir_;
  std::string socket_ = dir_.Path + "mon.sock";
  probe::MonitorCleanup cleanup_;
};

TEST_F(MonitorDaemon, CallsOnOneConnectionFollowTheLockRules) {
  Start();
  const int fd = Open();
  // A second RequestWrite gets -1 even from the process that holds the lock, while StartingWriting
  // answers OK whether the lock is held by the caller or free, and takes it when free.
  // FinishedWriting may be repeated. Method names ignore case, a trailing carriage return is
  // dropped, and an unknown method leaves the connection usable.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"CanWrite", "0"},          {"RequestWrite", "0"},      {"RequestWrite", "-1"},
      {"CanWrite", "-1"},         {"StartingWriting", "OK"},  {"RequestWrite", "-1"},
      {"FinishedWriting", "OK"},  {"FinishedWriting", "OK"},  {"CanWrite", "0"},
      {"StartingWriting", "OK"},  {"RequestWrite", "-1"},     {"FinishedWriting", "OK"},
      {"requestWRITE", "0"},      {"FinishedWriting\r", "OK"}, {"CanWrite", "0"},
      {"Lock", "ERROR unknown method"}, {"", "ERROR unknown method"}, {"CanWrite", "0"},
  };
  for (size_t index = 0; index < steps.size(); ++index) {
    EXPECT_EQ(Ask(fd, steps[index].first), steps[index].second) << "step " << index << " " << steps[index].first;
  }
  close(fd);
}

TEST_F(MonitorDaemon, CallsSentTogetherAreAnsweredInOrder) {
  Start();
  const int fd = Open();
  // One send carries six calls, so the monitor has to split them itself. Bogus costs only its own
  // answer: FinishedWriting after it still frees the lock, which makes the last CanWrite 0.
  ASSERT_TRUE(probe::SendText(fd, "RequestWrite\nRequestWrite\nCanWrite\nBogus\nFinishedWriting\nCanWrite\n"));
  for (const char* expected : {"0", "-1", "-1", "ERROR unknown method", "OK", "0"}) {
    EXPECT_EQ(probe::ReadLine(fd), expected);
  }
  close(fd);
}

TEST_F(MonitorDaemon, OverlongLineIsRefusedAndOthersAreStillServed) {
  Start();
  const int fd = Open();
  // No newline is sent, so the refusal has to come from the length alone and not from a finished
  // line.
  ASSERT_TRUE(probe::SendText(fd, std::string(5000, 'x')));
  const auto answer = probe::ReadLine(fd);
  ASSERT_TRUE(answer);
  // rfind from position 0 is a starts-with test; the rest of the message is left open.
  EXPECT_EQ(answer->rfind("ERROR", 0), 0u) << *answer;
  EXPECT_EQ(probe::ReadLine(fd), std::nullopt) << "the connection should be closed";
  close(fd);
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "0");
}

TEST_F(MonitorDaemon, ClientsRequestingAtTheSameMomentGetTheLockOnce) {
  Start();
  // Has to stay within the sixteen connections that one process may have open, or some clients
  // would be refused a place instead of the lock.
  constexpr int kClients = 12;
  for (int round = 0; round < 20; ++round) {
    std::vector<int> fds;
    for (int client = 0; client < kClients; ++client) fds.push_back(Open());
    // The connections are already open, and the latch lets the threads go only when all twelve
    // have arrived, so the requests themselves compete and not the connects.
    std::latch ready(kClients);
    std::atomic<int> granted = 0, refused = 0;
    std::vector<std::thread> clients;
    for (int fd : fds) {
      clients.emplace_back([&, fd] {
        ready.arrive_and_wait();
        const auto answer = Ask(fd, "RequestWrite");
        // An answer that is neither 0 nor -1, or none at all, counts in neither sum, so 1 granted
        // and 11 refused also proves that all twelve were answered.
        if (answer == "0") ++granted;
        if (answer == "-1") ++refused;
      });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(granted, 1) << "round " << round;
    EXPECT_EQ(refused, kClients - 1) << "round " << round;
    // The winning connection may be any of the twelve. fds[0] can free the lock because all of
    // them belong to this process.
    EXPECT_EQ(Ask(fds[0], "FinishedWriting"), "OK");
    for (int fd : fds) close(fd);
  }
}

TEST_F(MonitorDaemon, LockOutlivesTheConnectionOfALiveHolder) {
  Start();
  EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");
  // This process took the lock and still runs: the lock stays taken.
  EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "-1");
  EXPECT_EQ(probe::AskOnce(socket_, "FinishedWriting"), "OK");
  EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");
}

TEST_F(MonitorDaemon, LockOfAKilledHolderGoesToTheNextWriterWithinASecond) {
  struct Case {
    const char* Method;
    const char* Answer;
    bool Reaped;  // false: the killed holder is still a zombie
  };
  // Both ways of taking the lock, each with the dead holder still in the process table and with it
  // gone.
  for (const Case& testCase : {Case{"RequestWrite", "0", false}, Case{"RequestWrite", "0", true},
                                Case{"StartingWriting", "OK", false}, Case{"StartingWriting", "OK", true}}) {
    SCOPED_TRACE(std::string(testCase.Method) + (testCase.Reaped ? ", reaped" : ", zombie"));
    const pid_t monitor = Start();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t holder = fork();
    if (holder == 0) {
      close(report[0]);
      alarm(30);  // never outlives a broken test
      const int fd = probe::Connect(socket_);
      // The connection stays open after the answer, so the kill ends the process and its
      // connection together.
      const auto answer = fd >= 0 ? Ask(fd, testCase.Method) : std::nullopt;
      const std::string line = answer.value_or("none") + "\n";
      (void)!write(report[1], line.data(), line.size());
      for (;;) pause();  // holds the lock (and its connection) until killed
    }
    // With the parent's copy of the write end closed, a child that dies before reporting gives end
    // of file instead of a silent wait.
    close(report[1]);
    EXPECT_EQ(probe::ReadLine(report[0]), std::string(testCase.Answer));
    close(report[0]);
    EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "-1") << "the holder still runs";

    kill(holder, SIGKILL);
    // Until it is reaped, a killed process keeps its pid as a zombie, so the monitor must not take
    // an existing pid for a living holder.
    if (testCase.Reaped) probe::WaitExit(holder, 2s);
    const auto killed = probe::Clock::now();
    // Each try is a real RequestWrite, so the first 0 also takes the lock for this process; that
    // is why FinishedWriting follows below.
    const bool granted = probe::Eventually([&] { return probe::AskOnce(socket_, "RequestWrite") == "0"; }, 1s);
    EXPECT_TRUE(granted) << "waited " << std::chrono::duration_cast<std::chrono::milliseconds>(probe::Clock::now() - killed).count() << " ms";
    probe::WaitExit(holder, 2s);

    EXPECT_EQ(probe::AskOnce(socket_, "FinishedWriting"), "OK");
    EXPECT_EQ(probe::AskOnce(socket_, "ShutDown"), "OK");
    // The next case starts a monitor on the same path, and Start only looks for a socket file, so
    // this one has to be gone first.
    EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 3s)));
  }
}

// A child process that takes the lock and reports the answer on report; when a byte
// arrives on its release pipe it gives the lock back and reports that answer too;
// then it waits to be killed.
struct Holder {
  pid_t Pid = -1;
  int Report = -1;   // read end
  int Release = -1;  // write end
};

// Uses two pipes, one for answers and one for the order to release. On success the caller owns the
// two returned descriptors and ends the child with EndHolder; if a pipe cannot be made, the
// returned Pid is -1.
Holder ForkHolder(const std::string& socket) {
  int report[2], release[2];
  if (pipe(report) != 0 || pipe(release) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    close(release[1]);
    alarm(30);  // never outlives a broken test
    std::string line = probe::AskOnce(socket, "RequestWrite").value_or("none") + "\n";
    (void)!write(report[1], line.data(), line.size());
    char byte;
    // A closed release pipe reads as 0 bytes, so the child gives the lock back only when a byte
    // was really sent.
    if (read(release[0], &byte, 1) == 1) {
      line = probe::AskOnce(socket, "FinishedWriting").value_or("none") + "\n";
      (void)!write(report[1], line.data(), line.size());
    }
    // Staying alive after the release lets a test tell a lock given back from one freed by the
    // holder's death.
    for (;;) pause();
  }
  close(report[1]);
  close(release[0]);
  return {pid, report[0], release[1]};
}

// Also fits a holder that the test has already killed: it has not been reaped yet, so its pid
// cannot have passed to another process.
void EndHolder(Holder& holder) {
  kill(holder.Pid, SIGKILL);
  probe::WaitExit(holder.Pid, 2s);
  close(holder.Report);
  close(holder.Release);
}

TEST_F(MonitorDaemon, ShutDownAndStopSignalsWaitUntilTheHeldLockIsGivenBack) {
  // How the ending is asked for; the holder then gives the lock back or is killed.
  struct Case {
    int Signal;  // 0: the ShutDown call
    bool HolderKilled;
  };
  for (const Case& testCase : {Case{0, false}, Case{0, true}, Case{SIGTERM, false}, Case{SIGINT, true},
                                Case{SIGHUP, false}}) {
    SCOPED_TRACE((testCase.Signal == 0 ? std::string("ShutDown") : std::string(strsignal(testCase.Signal))) +
                 (testCase.HolderKilled ? ", holder killed" : ", holder finishes"));
    const pid_t monitor = Start();
    Holder holder = ForkHolder(socket_);
    ASSERT_GT(holder.Pid, 0);
    EXPECT_EQ(probe::ReadLine(holder.Report), std::string("0"));
    const int bystander = Open();  // another client's open connection does not keep it
    if (testCase.Signal == 0) {
      EXPECT_EQ(probe::AskOnce(socket_, "ShutDown"), "OK");
    } else {
      kill(monitor, testCase.Signal);
    }
    // No result within 400 ms means that the monitor still runs; the 200 ms check further down
    // repeats this after the refused calls.
    EXPECT_EQ(probe::WaitExit(monitor, 400ms), std::nullopt) << "ended while the lock was held";
    // Nothing is granted while ending, and nobody but the holder frees the lock.
    EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "-1");
    EXPECT_EQ(probe::AskOnce(socket_, "FinishedWriting"), "ERROR the write lock is held by another process");
    EXPECT_EQ(probe::AskOnce(socket_, "StartingWriting"), "ERROR the write lock is held by another process");
    EXPECT_EQ(probe::WaitExit(monitor, 200ms), std::nullopt);
    if (testCase.HolderKilled) {
      kill(holder.Pid, SIGKILL);
    } else {
      ASSERT_EQ(write(holder.Release, "x", 1), 1);
      EXPECT_EQ(probe::ReadLine(holder.Report), std::string("OK"));
    }
    EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 3s)));
    EXPECT_FALSE(probe::PathExists(socket_)) << "the socket is removed";
    // Closed only after the exit was seen, so the connection was open during the whole ending.
    close(bystander);
    EndHolder(holder);
  }
}

TEST_F(MonitorDaemon, ShutDownWithTheLockFreeOrHeldByTheCallerEndsOnTheRelease) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "free");
    const pid_t monitor = Start();
    if (held) {
      EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");
    }
    EXPECT_EQ(probe::AskOnce(socket_, "ShutDown"), "OK");
    if (held) {
      // Asking for the end does not give up the caller's own lock; the monitor waits for
      // FinishedWriting here as it does for any other holder.
      EXPECT_EQ(probe::WaitExit(monitor, 300ms), std::nullopt) << "ended while the lock was held";
      EXPECT_EQ(probe::AskOnce(socket_, "FinishedWriting"), "OK");
    }
    EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 3s)));
    EXPECT_FALSE(probe::PathExists(socket_));
  }
}

TEST_F(MonitorDaemon, IdleConnectionsAreClosedAndOneProcessCannotTakeEveryPlace) {
  Start({"--idle-seconds", "1"});
  const int idle = Open();
  const int busy = Open();
  // Eight rounds of 200 ms give the busy connection a call well within each second, while the idle
  // one passes its limit of 1 s.
  for (int round = 0; round < 8; ++round) {
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Ask(busy, "CanWrite"), "0");
  }
  // 1.6 s without a word: closed by the monitor (end of file), while the busy one stays.
  EXPECT_EQ(probe::ReadLine(idle, 1s), std::nullopt);
  char byte;
  // ReadLine gives nullopt for a timeout as well as for a closed connection. recv tells them
  // apart: 0 is end of file, -1 would mean open with nothing to read.
  EXPECT_EQ(recv(idle, &byte, 1, MSG_DONTWAIT), 0) << "the idle connection is still open";
  EXPECT_EQ(Ask(busy, "CanWrite"), "0");
  close(idle);
  close(busy);

  // This process's share is sixteen connections; one more is refused, and others still get in.
  std::vector<int> fds;
  for (int index = 0; index < 16; ++index) {
    fds.push_back(Open());
    EXPECT_EQ(Ask(fds.back(), "CanWrite"), "0") << index;
  }
  const int extra = Open();
  // Nothing was sent on this connection: the refusal comes on connecting, before any call.
  EXPECT_EQ(probe::ReadLine(extra), std::string("ERROR too many connections from one process"));
  close(extra);
  Holder other = ForkHolder(socket_);
  EXPECT_EQ(probe::ReadLine(other.Report), std::string("0")) << "another process was kept out";
  EndHolder(other);
  for (int fd : fds) close(fd);
}

TEST_F(MonitorDaemon, HandStartedMonitorRunsOnWhenIdle) {
  const pid_t monitor = Start();
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "0");
  EXPECT_EQ(probe::WaitExit(monitor, 400ms), std::nullopt) << "ended although started by hand";
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "0");
}

TEST_F(MonitorDaemon, OnDemandMonitorLivesWhileTheLockIsHeldOrAClientIsConnected) {
  // Either word with either prefix, in different letter case, has to select the on-demand mode.
  for (const char* word : {"-automation", "/AUTOMATION", "-Embedding", "/embedding"}) {
    SCOPED_TRACE(word);
    const pid_t monitor = Start({word});
    EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");
    EXPECT_EQ(probe::WaitExit(monitor, 300ms), std::nullopt) << "ended while the lock was held";

    // Connected before the lock is released, so there is no moment with neither a lock nor a
    // client, in which the monitor could end.
    const int fd = Open();
    EXPECT_EQ(Ask(fd, "FinishedWriting"), "OK");
    EXPECT_EQ(probe::WaitExit(monitor, 300ms), std::nullopt) << "ended while a client was connected";
    close(fd);
    EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 3s))) << "still running when idle and free";
    EXPECT_FALSE(probe::PathExists(socket_));
  }
}

TEST_F(MonitorDaemon, TenMonitorsStartedAtOnceLeaveExactlyOneRunning) {
  // Holds the ten back until all have been spawned, so that they compete for the socket instead of
  // starting one after another.
  probe::Gate gate;
  std::vector<pid_t> monitors;
  for (int index = 0; index < 10; ++index) {
    monitors.push_back(probe::Spawn({DIARYMON_BINARY, "--socket", socket_}, &gate));
    cleanup_.Children.push_back(monitors.back());
  }
  gate.Open();

  int ended = 0;
  pid_t survivor = -1;
  const auto deadline = probe::Clock::now() + 5s;
  std::vector<bool> done(monitors.size(), false);
  while (ended < 9 && probe::Clock::now() < deadline) {
    for (size_t index = 0; index < monitors.size(); ++index) {
      // An exit status can be collected only once, so a monitor that has ended is not asked about
      // again.
      if (done[index]) continue;
      if (auto status = probe::WaitExit(monitors[index], 0ms)) {
        done[index] = true;
        ++ended;
        EXPECT_TRUE(probe::ExitedCleanly(status)) << "a second monitor should end quietly";
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(ended, 9);
  for (size_t index = 0; index < monitors.size(); ++index) {
    // Nine have ended by now, so exactly one entry is still false and survivor is always set.
    if (!done[index]) survivor = monitors[index];
  }
  EXPECT_EQ(probe::WaitExit(survivor, 300ms), std::nullopt);
  EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");
  EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "-1");

  // A late starter changes nothing either.
  const pid_t late = probe::Spawn({DIARYMON_BINARY, "--socket", socket_});
  cleanup_.Children.push_back(late);
  EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(late, 3s)));
  // The lock taken above is still marked, so the first monitor still answers and the late one did
  // not replace it.
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1");
}

TEST_F(MonitorDaemon, SocketLeftByAKilledMonitorIsReplaced) {
  const pid_t first = Start();
  EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");
  kill(first, SIGKILL);
  probe::WaitExit(first, 3s);
  ASSERT_TRUE(probe::PathExists(socket_));
  // The file outlives the killed monitor, but nobody listens on it, so there is no answer.
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), std::nullopt);

  Start();
  // Start() cannot tell the stale file from the new socket; wait for an answer.
  EXPECT_TRUE(probe::Eventually([&] { return probe::AskOnce(socket_, "CanWrite").has_value(); }, 3s));
  // This process took the lock from the first monitor and still runs; the 0 shows that the mark
  // was lost with that monitor.
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "0") << "a new monitor starts with the lock free";
}

TEST_F(MonitorDaemon, FileThatIsNotASocketIsLeftAlone) {
  { std::ofstream(socket_) << "precious"; }
  // Spawned directly, because Start would wait for a socket that must not appear here.
  const pid_t monitor = probe::Spawn({DIARYMON_BINARY, "--socket", socket_});
  cleanup_.Children.push_back(monitor);
  const auto status = probe::WaitExit(monitor, 3s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
  std::ifstream file(socket_);
  std::string content;
  std::getline(file, content);
  EXPECT_EQ(content, "precious");
}

TEST_F(MonitorDaemon, UnknownArgumentsAreRefused) {
  // A misspelt switch, a near miss of -automation after a valid socket, and --socket without its
  // value.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--sockets", socket_}, {"--socket", socket_, "-automatic"}, {"--socket"}}) {
    std::vector<std::string> command = {DIARYMON_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t monitor = probe::Spawn(command);
    cleanup_.Children.push_back(monitor);
    const auto status = probe::WaitExit(monitor, 3s);
    ASSERT_TRUE(status) << arguments[0];
    // Wrong arguments have their own status, 2; a handed-over descriptor that is refused ends the
    // monitor with 1.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << arguments.back();
  }
  EXPECT_FALSE(probe::PathExists(socket_));
}

TEST_F(MonitorDaemon, SocketAndLockFileAreTheOwnersAlone) {
  Start();
  for (const std::string& path : {socket_, socket_ + ".lock"}) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    // 077 covers the group and other bits: mode 0600 leaves 0, while 0644 would leave 044 and
    // fail.
    EXPECT_EQ(info.st_mode & 077, 0u) << path;
  }
}

}  // namespace
