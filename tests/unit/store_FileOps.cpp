// Opening a store text: a file another process holds is waited for, briefly; every
// other failure is answered at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TempFolder.h"
#include "base/Errors.h"
#include "orvo/store/FileOps.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

using Lines = std::vector<std::string>;

TEST(OpenForReading, ReadsLinesAndAnswersMissingAtOnce) {
  TempFolder folder("file-ops");
  Put(folder.Path + "a.appt", "one\r\ntwo\nthree");
  EXPECT_EQ(OpenForReading(folder.Path + "a.appt"), (Lines{"one", "two", "three"}));
  const auto start = Clock::now();
  EXPECT_EQ(OpenForReading(folder.Path + "gone.appt"), std::nullopt);
  EXPECT_EQ(OpenForReading(folder.Path + "a.appt/below"), std::nullopt);
  EXPECT_LT(Clock::now() - start, 500ms);
}

TEST(OpenForReading, LinkFailsAtOnce) {
  TempFolder folder("file-ops");
  Put(folder.Path + "target", "secret");
  fs::create_symlink(folder.Path + "target", folder.Path + "b.appt");
  const auto start = Clock::now();
  EXPECT_THROW(OpenForReading(folder.Path + "b.appt"), DiaryError);
  EXPECT_LT(Clock::now() - start, 500ms);
}

// Run as a user that may not read the file (root reads everything): the failure comes
// at once, as an error, not as a missing file and not after a wait.
TEST(OpenForReading, PermissionErrorFailsAtOnce) {
  TempFolder folder("file-ops");
  const std::string path = folder.Path + "c.appt";
  Put(path, "private");
  fs::permissions(folder.Path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path, fs::perms::none);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const auto start = Clock::now();
    try {
      OpenForReading(path);
      _exit(1);  // read or reported missing
    } catch (const DiaryError& error) {
      if (std::string(error.what()).find("Permission denied") == std::string::npos) _exit(4);
    }
    _exit(Clock::now() - start < 500ms ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: waited, 3: cannot drop root, 4: another error";
}

// A child that holds a write lease on path (other opens fail with EWOULDBLOCK while
// the kernel asks it to let go) for holdFor, then lets go and ends.
pid_t HoldLease(const std::string& path, std::chrono::milliseconds holdFor) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    signal(SIGIO, SIG_IGN);  // the kernel's request to let go is heard and not obeyed
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fcntl(fd, F_SETLEASE, F_WRLCK) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    std::this_thread::sleep_for(holdFor);
    fcntl(fd, F_SETLEASE, F_UNLCK);
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  const bool held = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!held) {
    waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

TEST(OpenForReading, FileAnotherProcessHoldsIsReadWhenItLetsGo) {
  TempFolder folder("file-ops");
  const std::string path = folder.Path + "d.appt";
  Put(path, "held");
  const pid_t holder = HoldLease(path, 400ms);
  if (holder < 0) GTEST_SKIP() << "this file system takes no leases";
  const auto start = Clock::now();
  EXPECT_EQ(OpenForReading(path), Lines{"held"});
  EXPECT_GE(Clock::now() - start, 250ms) << "read while the other process held it";
  waitpid(holder, nullptr, 0);
}

TEST(OpenForReading, FileHeldTooLongFailsAfterABoundedWait) {
  TempFolder folder("file-ops");
  const std::string path = folder.Path + "e.appt";
  Put(path, "held");
  const pid_t holder = HoldLease(path, 20s);
  if (holder < 0) GTEST_SKIP() << "this file system takes no leases";
  const auto start = Clock::now();
  EXPECT_THROW(OpenForReading(path), DiaryError);
  const auto waited = Clock::now() - start;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_GE(waited, 2s);
  EXPECT_LT(waited, 10s);
}

}  // namespace
