// The lock client's failure paths and the way it starts a monitor, without the real monitor.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/monitor_Probe.h"
#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/lock/MonitorTransport.h"
#include "orvo/lock/WriteLock.h"

namespace {

using namespace std::chrono_literals;

// A file that is missing gives an empty string, so a script that wrote nothing shows up as a
// failed comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteScript(const std::string& path, const std::string& body) {
  // The stream is a temporary that closes at the end of this statement. The script is thus
  // complete and no longer open for writing when it is made executable and started.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// A listening socket in this process that the test serves (or not) itself.
int Listen(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies the terminating zero too, so path must be shorter than sun_path. The temporary folder
  // names used here are short enough.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) return -1;
  return fd;
}

// By default nothing listens on the socket and the program does not exist, so a test that changes
// neither sees a monitor that can be neither reached nor started.
class MonitorClient : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.Socket = dir_.Path + "mon.sock";
    settings.Program = dir_.Path + "no-such-monitor";
    settings.WaitSeconds = 10;
    settings.StoreLock = dir_.Path + "store.lock";
  }

  probe::TempDir dir_;
  MonitorSettings settings;
};

TEST_F(MonitorClient, StartReportsAProgramThatCannotRun) {
  // Cleared first, so that a value left by an earlier call cannot satisfy the checks below.
  errno = 0;
  EXPECT_EQ(StartMonitor(dir_.Path + "missing", dir_.Path + "s", 0, 10), -1);
  EXPECT_EQ(errno, ENOENT);
  WriteScript(dir_.Path + "noexec", "exit 0\n");
  // Takes away the execute permission that WriteScript has just given, which turns the failure
  // from "not found" into "not permitted".
  chmod((dir_.Path + "noexec").c_str(), 0644);
  EXPECT_EQ(StartMonitor(dir_.Path + "noexec", dir_.Path + "s", 0, 10), -1);
  EXPECT_EQ(errno, EACCES);
}

// The third argument of the started script is the socket path, so the listings land beside it. In
// the inner commands $$ stands outside the single quotes: the outer shell fills in its own process
// id, and the listings describe the started process, not the helper.
TEST_F(MonitorClient, StartedProgramGetsNullStdioItsOwnSessionAndNoOtherDescriptors) {
  const std::string script = dir_.Path + "fake-monitor";
  const std::string socketPath = dir_.Path + "x.sock";
  // The listings are taken by an inner shell that opens its own output file, so that
  // the started shell's descriptors stay exactly as they came from StartMonitor.
  WriteScript(script,
              "sh -c 'echo \"$@\" > \"$0\"' \"$3.args\" \"$@\"\n"
              "sh -c 'ls -l /proc/'$$'/fd/ > \"$0\"' \"$3.fds\"\n"
              "sh -c 'cat /proc/'$$'/stat > \"$0\"' \"$3.stat\"\n");
  int leaked[2];
  ASSERT_EQ(pipe(leaked), 0);  // without close-on-exec, as a careless caller would leave it
  const pid_t pid = StartMonitor(script, socketPath, 0, 7);
  close(leaked[0]);
  close(leaked[1]);
  ASSERT_GT(pid, 0);
  // Waiting for the end also makes sure that the listings are fully written before they are read.
  ASSERT_TRUE(probe::ExitedCleanly(probe::WaitExit(pid, 5s)));

  EXPECT_EQ(ReadAll(socketPath + ".args"), "-automation --socket " + socketPath + " --idle-seconds 7\n");

  std::istringstream fds(ReadAll(socketPath + ".fds"));
  std::set<int> seen;
  for (std::string line; std::getline(fds, line);) {
    // Skips lines that describe no descriptor, such as the total that ls prints first.
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    // The number is the word just before the arrow: a line ending in "0 -> /dev/null" gives 0.
    const size_t numberStart = line.rfind(' ', arrow - 1) + 1;
    const int number = std::stoi(line.substr(numberStart, arrow - numberStart));
    seen.insert(number);
    if (number <= 2) {
      EXPECT_EQ(target, "/dev/null") << "descriptor " << number;
    } else {
      EXPECT_EQ(target, script) << "descriptor " << number << " was inherited";  // the shell reads its script
    }
  }
  // The loop alone would pass on an empty listing, so the three standard descriptors must also
  // have been seen.
  EXPECT_TRUE(seen.count(0) && seen.count(1) && seen.count(2));

  std::istringstream stat(ReadAll(socketPath + ".stat"));
  std::string ownPid, command, state, parent, group, session;
  // The sixth field of the stat file is the session. Splitting at blanks works because the
  // script's name has none.
  stat >> ownPid >> command >> state >> parent >> group >> session;
  EXPECT_EQ(ownPid, std::to_string(pid));
  EXPECT_EQ(session, std::to_string(pid)) << "the monitor leads its own session";
}

TEST_F(MonitorClient, AcquireGivesUpAtOnceWhenTheMonitorCannotBeStarted) {
  WriteScript(dir_.Path + "failing-monitor", "exit 1\n");
  // One program does not exist; the other starts but ends without listening. WaitSeconds is 10, so
  // finishing within 3 seconds shows that the client noticed the failure and did not sit out its
  // wait.
  for (const std::string& program : {dir_.Path + "no-such-monitor", dir_.Path + "failing-monitor"}) {
    settings.Program = program;
    const auto started = probe::Clock::now();
    EXPECT_FALSE(WriteLockHold(settings).Held()) << program;
    EXPECT_LT(probe::Clock::now() - started, 3s) << program << ": waited although nothing can answer";
  }
}

TEST_F(MonitorClient, AcquireFailsOnASocketPathTooLongForTheSystem) {
  settings.Socket = dir_.Path + std::string(120, 'a');
  // A program that does exist, so the failure can only come from the path. With 120 letters added
  // to the folder, it is beyond the 107 bytes allowed.
  settings.Program = "/bin/true";
  // The failure names its cause instead of waiting for a monitor that cannot listen there.
  try {
    WriteLockHold hold(settings);
    ADD_FAILURE() << "the lock was taken";
  } catch (const DiaryError& error) {
    EXPECT_NE(std::string(error.what()).find("bytes long; the system allows at most 107"), std::string::npos)
        << error.what();
  }
}

TEST_F(MonitorClient, AcquireStopsAfterWaitSecondsWhenTheMonitorDoesNotAnswer) {
  // The system completes the connections by itself, so the client finds a monitor that seems to be
  // there. Only its own time limit can end the wait for an answer.
  const int listener = Listen(settings.Socket);  // connections queue, nobody answers
  ASSERT_GE(listener, 0);
  settings.WaitSeconds = 1;
  const auto started = probe::Clock::now();
  EXPECT_FALSE(WriteLockHold(settings).Held());
  const auto waited = probe::Clock::now() - started;
  // Slightly under the one second set above, to leave room for coarse timing.
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 3s);
  close(listener);
}

TEST_F(MonitorClient, AnswersOutsideTheProtocolAreFailures) {
  const int listener = Listen(settings.Socket);
  ASSERT_GE(listener, 0);
  std::thread server([listener] {
    // One connection for each of the two calls below. If they made fewer, accept would block and
    // server.join() would not return. The lock attempt reports the bad answer through Held(), the
    // release by throwing.
    for (int served = 0; served < 2; ++served) {
      const int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      probe::ReadLine(fd);
      probe::SendText(fd, "hello\n");
      close(fd);
    }
  });
  EXPECT_FALSE(WriteLockHold(settings).Held());
  EXPECT_THROW(TellMonitorFinished(settings), DiaryError);
  server.join();
  close(listener);
}

TEST_F(MonitorClient, ReleaseWithoutAMonitorThrows) { EXPECT_THROW(TellMonitorFinished(settings), DiaryError); }

TEST_F(MonitorClient, HoldThatFailedToAcquireHoldsNothing) {
  WriteLockHold hold(settings);
  EXPECT_FALSE(hold.Held());
  // With no monitor reachable, TellMonitorFinished would throw; a hold that never got the lock
  // must not call for a release at all.
  EXPECT_NO_THROW(hold.Release());
}

// A client waiting for the monitor it started wakes when the socket is renamed into
// place, not only when its pause runs out.
TEST_F(MonitorClient, FolderWatchWakesWhenANameIsMovedIn) {
  const UniqueFd watch = WatchFolderOf(settings.Socket);
  ASSERT_TRUE(watch.Valid());
  // Nothing has happened in the folder yet, so the wait must run to its deadline and say so.
  EXPECT_FALSE(WaitForFolderChange(watch, MonitorClock::now() + 20ms));
  std::ofstream(dir_.Path + "mon.sock.new") << "x";
  // The creation above is an event already; a rename is one too.
  EXPECT_TRUE(WaitForFolderChange(watch, MonitorClock::now() + 30s));
  char events[4096];
  // Empties the queue, so that the rename is the only event that can end the next wait. The loop
  // depends on read returning at once when no event is left.
  while (read(watch.Get(), events, sizeof events) > 0) {
  }
  std::thread mover([&] {
    // Gives the wait below time to begin before the rename. The deadline of 30 seconds is so far
    // off that a true result comes from the event.
    std::this_thread::sleep_for(50ms);
    rename((dir_.Path + "mon.sock.new").c_str(), settings.Socket.c_str());
  });
  EXPECT_TRUE(WaitForFolderChange(watch, MonitorClock::now() + 30s));
  mover.join();
}

TEST_F(MonitorClient, FolderWatchOfAMissingFolderIsNotValid) {
  EXPECT_FALSE(WatchFolderOf(dir_.Path + "missing/mon.sock").Valid());
}

}  // namespace
