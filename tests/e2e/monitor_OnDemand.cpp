// The lock client (WriteLockHold) against the built diarymon:
// starting it on demand, waiting for another writer, giving up, and never holding the
// caller's standard output open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "e2e/monitor_Probe.h"
#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/lock/WriteLock.h"

namespace {

using namespace std::chrono_literals;

// Runs body in a forked child and answers its exit status (bounded wait; the child is
// killed when it overstays).
template <class Body>
pid_t Child(Body body, probe::Gate* gate = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);
    if (gate != nullptr) gate->Pass();
    int status = 99;
    try {
      status = body();
    } catch (...) {
      status = 98;
    }
    _exit(status);
  }
  return pid;
}

int ExitCode(pid_t pid, std::chrono::milliseconds timeout = 20s) {
  const auto status = probe::WaitExit(pid, timeout);
  if (!status) {
    kill(pid, SIGKILL);
    probe::WaitExit(pid, 2s);
    return -1;
  }
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

long long MillisecondsSince(probe::Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(probe::Clock::now() - start).count();
}

class MonitorOnDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.Socket = socket_;
    settings.Program = DIARYMON_BINARY;
    settings.WaitSeconds = 10;
    settings.StoreLock = dir_.Path + "store.lock";
    cleanup_.Sockets.push_back(socket_);
  }

  bool MonitorGone() {
    return probe::Eventually([&] { return !probe::PathExists(socket_); }, 3s);
  }

  probe::TempDir dir_;
  std::string socket_ = dir_.Path + "mon.sock";
  MonitorSettings settings;
  probe::MonitorCleanup cleanup_;
};

TEST_F(MonitorOnDemand, AcquireStartsTheMonitorWhichEndsAfterTheRelease) {
  ASSERT_FALSE(probe::PathExists(socket_));
  WriteLockHold hold(settings);
  ASSERT_TRUE(hold.Held());
  ASSERT_TRUE(probe::PathExists(socket_));
  std::this_thread::sleep_for(300ms);
  // The client has let go of its connection; the held lock keeps the monitor.
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1");
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1");
  hold.Release();
  EXPECT_TRUE(MonitorGone()) << "the on-demand monitor should end once idle with the lock free";

  // The next writer starts a fresh one.
  WriteLockHold next(settings);
  ASSERT_TRUE(next.Held());
  next.Release();
  EXPECT_TRUE(MonitorGone());
}

TEST_F(MonitorOnDemand, SecondWriterWaitsUntilTheFirstReleases) {
  WriteLockHold hold(settings);
  ASSERT_TRUE(hold.Held());
  const std::string released = dir_.Path + "released";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t waiter = Child([&] {
    close(report[0]);
    (void)!write(report[1], "asking\n", 7);
    WriteLockHold waiting(settings);
    const bool got = waiting.Held();
    // The first writer marks its release just before it gives the lock back.
    const bool afterRelease = probe::PathExists(released);
    waiting.Release();
    return !got ? 1 : afterRelease ? 0 : 2;
  });
  close(report[1]);
  EXPECT_EQ(probe::ReadLine(report[0]), std::string("asking"));
  close(report[0]);
  std::this_thread::sleep_for(300ms);  // the waiter is asking again and again by now
  { std::ofstream(released) << "\n"; }
  const auto releasedAt = probe::Clock::now();
  hold.Release();
  EXPECT_EQ(ExitCode(waiter), 0) << "1: the waiter did not get the lock; 2: it got a held lock";
  EXPECT_LT(MillisecondsSince(releasedAt), 2000) << "the waiter took long to notice the release";
  EXPECT_TRUE(MonitorGone());
}

TEST_F(MonitorOnDemand, WaitSecondsBoundsTheWaitForAHeldLock) {
  WriteLockHold hold(settings);
  ASSERT_TRUE(hold.Held());
  const pid_t waiter = Child([this] {
    settings.WaitSeconds = 1;
    const auto start = probe::Clock::now();
    const bool got = WriteLockHold(settings).Held();
    const long long waited = MillisecondsSince(start);
    if (got) return 1;
    return waited >= 900 && waited < 3000 ? 0 : 2;
  });
  EXPECT_EQ(ExitCode(waiter), 0) << "1: got a held lock; 2: did not wait about a second";
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1") << "the holder's lock is untouched";
  hold.Release();
}

TEST_F(MonitorOnDemand, ManyWritersStartingTogetherWriteOneAtATime) {
  const std::string marker = dir_.Path + "writing";
  probe::Gate gate;
  std::vector<pid_t> writers;
  for (int index = 0; index < 8; ++index) {
    writers.push_back(Child(
        [&] {
          WriteLockHold hold(settings);
          if (!hold.Held()) return 1;
          // Another writer inside at the same time would find the marker.
          const int fd = open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
          if (fd < 0) return 2;
          close(fd);
          std::this_thread::sleep_for(15ms);
          unlink(marker.c_str());
          hold.Release();
          return 0;
        },
        &gate));
  }
  gate.Open();
  for (pid_t writer : writers) EXPECT_EQ(ExitCode(writer), 0) << "1: no lock; 2: two writers at once";
  EXPECT_TRUE(MonitorGone());
}

TEST_F(MonitorOnDemand, KilledWritersLockPassesToTheNextWithinASecond) {
  const pid_t holder = Child([this] {
    WriteLockHold hold(settings);
    if (!hold.Held()) return 1;
    raise(SIGKILL);  // as a web server ends a CGI process that runs too long
    return 2;
  });
  EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1") << "the killed writer's lock is still marked";
  const auto start = probe::Clock::now();
  WriteLockHold next(settings);
  EXPECT_TRUE(next.Held());
  EXPECT_LT(MillisecondsSince(start), 1000);
  next.Release();
}

TEST_F(MonitorOnDemand, MonitorDoesNotKeepTheCallersOutputOpen) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t request = Child([&] {
    // Standard output and error are a pipe to the web server, as for a CGI process.
    dup2(output[1], 1);
    dup2(output[1], 2);
    close(output[0]);
    close(output[1]);
    // Ends holding the lock (no release runs), so that the monitor it started stays.
    WriteLockHold hold(settings);
    if (hold.Held()) _exit(0);
    return 1;
  });
  close(output[1]);
  EXPECT_EQ(ExitCode(request), 0);
  // The reader sees the end of output once the request has ended, monitor or not.
  pollfd wait{output[0], POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, 3000), 1) << "the output pipe is still held open";
  char byte;
  EXPECT_EQ(read(output[0], &byte, 1), 0);
  close(output[0]);
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1") << "the monitor should still run";
}

TEST_F(MonitorOnDemand, HoldGivesTheLockBackWhenAnExceptionLeavesTheScope) {
  // Started by hand, so the monitor stays to be asked afterwards.
  const pid_t monitor = probe::Spawn({DIARYMON_BINARY, "--socket", socket_});
  cleanup_.Children.push_back(monitor);
  ASSERT_TRUE(probe::Eventually([&] { return probe::AskOnce(socket_, "CanWrite") == "0"; }, 3s));
  try {
    WriteLockHold hold(settings);
    ASSERT_TRUE(hold.Held());
    EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1");
    throw DiaryError("failure while writing");
  } catch (const DiaryError&) {
  }
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "0");

  {
    WriteLockHold hold(settings);
    ASSERT_TRUE(hold.Held());
    hold.Release();
    EXPECT_FALSE(hold.Held());
    EXPECT_EQ(probe::AskOnce(socket_, "RequestWrite"), "0");  // taken by someone else now
  }
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "-1") << "a released hold must not free it twice";
}

TEST_F(MonitorOnDemand, WaitingWriterGetsTheLockFromTheNextMonitorAfterAShutDown) {
  const pid_t monitor = probe::Spawn({DIARYMON_BINARY, "--socket", socket_});
  cleanup_.Children.push_back(monitor);
  ASSERT_TRUE(probe::Eventually([&] { return probe::AskOnce(socket_, "CanWrite") == "0"; }, 3s));
  WriteLockHold hold(settings);
  ASSERT_TRUE(hold.Held());
  const pid_t waiter = Child([this] {
    WriteLockHold waiting(settings);
    const bool got = waiting.Held();
    waiting.Release();
    return got ? 0 : 1;
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(probe::AskOnce(socket_, "ShutDown"), "OK");
  // The monitor waits for this holder; the waiter is not let in meanwhile.
  EXPECT_EQ(probe::WaitExit(monitor, 300ms), std::nullopt);
  EXPECT_EQ(probe::WaitExit(waiter, 100ms), std::nullopt);
  hold.Release();
  EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 3s)));
  EXPECT_EQ(ExitCode(waiter), 0) << "the waiter should get the lock from a monitor started on demand";
}

TEST_F(MonitorOnDemand, AMonitorKilledAndRestartedCannotLetASecondWriterIn) {
  const pid_t first = probe::Spawn({DIARYMON_BINARY, "--socket", socket_});
  ASSERT_TRUE(probe::Eventually([&] { return probe::AskOnce(socket_, "CanWrite") == "0"; }, 3s));
  WriteLockHold hold(settings);
  ASSERT_TRUE(hold.Held());
  kill(first, SIGKILL);
  probe::WaitExit(first, 2s);
  const std::string released = dir_.Path + "released";
  const pid_t second = Child([&] {
    // A new monitor starts on demand with its flag free; the kernel lock still waits.
    WriteLockHold next(settings);
    const bool got = next.Held();
    const bool afterRelease = probe::PathExists(released);
    next.Release();
    return !got ? 1 : afterRelease ? 0 : 2;
  });
  std::this_thread::sleep_for(500ms);
  { std::ofstream(released) << "\n"; }
  EXPECT_NO_THROW(hold.Release()) << "the new monitor does not count this process as the holder";
  EXPECT_EQ(ExitCode(second), 0) << "1: the second writer did not get the lock; 2: it got it while held";
}

TEST_F(MonitorOnDemand, StartedMonitorLingersAfterFallingIdleThenEnds) {
  settings.LingerSeconds = 2;
  WriteLockHold hold(settings);
  ASSERT_TRUE(hold.Held());
  hold.Release();
  std::this_thread::sleep_for(1s);
  // A burst of writes a moment later finds it running; this call starts its idle time again.
  EXPECT_EQ(probe::AskOnce(socket_, "CanWrite"), "0") << "ended before its linger was over";
  const auto lastCall = probe::Clock::now();
  EXPECT_TRUE(probe::Eventually([&] { return !probe::PathExists(socket_); }, 6s));
  EXPECT_GE(MillisecondsSince(lastCall), 1500) << "ended too soon after its last client";
}

TEST_F(MonitorOnDemand, LingeringMonitorEndsWhenItsSocketIsRemoved) {
  const pid_t monitor = probe::Spawn({DIARYMON_BINARY, "-automation", "--linger", "600", "--socket", socket_});
  cleanup_.Children.push_back(monitor);
  ASSERT_TRUE(probe::Eventually([&] { return probe::AskOnce(socket_, "CanWrite") == "0"; }, 3s));
  // As when the site's folder is removed: no client can reach it any more.
  ASSERT_EQ(unlink(socket_.c_str()), 0);
  EXPECT_TRUE(probe::ExitedCleanly(probe::WaitExit(monitor, 5s)));
}

}  // namespace
