// The one kernel file lock: taken, waited for until a deadline, given back on scope exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TempFolder.h"
#include "base/FileLock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether some other open file description can lock path right now.
bool FreeForOthers(const std::string& path) {
  // flock belongs to the open file description, not to the process. Opening the path afresh
  // therefore conflicts with a lock held by this same test, which a duplicated descriptor would
  // not.
  UniqueFd other(open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!other.Valid()) throw std::runtime_error("cannot open " + path);
  // LOCK_NB makes flock return at once, so a held lock shows as false and the test does not hang.
  if (flock(other.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  flock(other.Get(), LOCK_UN);
  return true;
}

// A child process that holds the lock on path for holdFor, then ends. Returns once it holds it.
pid_t HoldInChild(const std::string& path, std::chrono::milliseconds holdFor) {
  // The pipe tells the parent when the lock is held: the child writes one byte only after flock
  // has succeeded.
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    // Ending here closes the child's write end with nothing written, which the parent sees as a
    // read of 0 bytes. _exit also skips the exit handlers and buffers inherited from the test
    // program.
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    std::this_thread::sleep_for(holdFor);
    _exit(0);  // the kernel frees the lock with the process
  }
  // The parent must close its own copy of the write end, or the read below would never see the end
  // of the pipe if the child died early.
  close(ready[1]);
  char byte = 0;
  const bool held = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!held) throw std::runtime_error("the child could not take the lock");
  return child;
}

// Waits for the child and reaps it. Gives its exit code, or -1 when a signal ended it.
int ExitOf(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileLock, HeldUntilScopeEndsThenFreeForOthers) {
  TempFolder folder("file-lock");
  const std::string path = folder.Path + "store.lock";
  {
    auto lock = FileLock::Take(path, FileLock::Clock::now() + 1s);
    ASSERT_TRUE(lock.has_value());
    // Only the owner may read and write the new lock file; masking with all leaves the special
    // bits out of the comparison.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(FreeForOthers(path));
    FileLock moved = std::move(*lock);
    // Destroys the moved-from object while the new owner still lives; if it released the lock
    // here, the next check would find the file free.
    lock.reset();  // the moved-from lock gives nothing back
    EXPECT_FALSE(FreeForOthers(path));
  }
  EXPECT_TRUE(FreeForOthers(path));
}

TEST(FileLock, ReleaseGivesItBackAtOnce) {
  TempFolder folder("file-lock");
  const std::string path = folder.Path + "store.lock";
  auto lock = FileLock::Take(path, FileLock::NoDeadline);
  ASSERT_TRUE(lock.has_value());
  lock->Release();
  EXPECT_TRUE(FreeForOthers(path));
  lock->Release();  // twice is harmless
}

TEST(FileLock, DeadlineReachedWhileAnotherProcessHoldsIt) {
  TempFolder folder("file-lock");
  const std::string path = folder.Path + "store.lock";
  // Three seconds is far beyond the 300 ms deadline, so the lock cannot come free while Take is
  // still waiting.
  const pid_t holder = HoldInChild(path, 3s);
  const auto start = FileLock::Clock::now();
  const auto lock = FileLock::Take(path, start + 300ms);
  const auto waited = FileLock::Clock::now() - start;
  EXPECT_FALSE(lock.has_value());
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 2s) << "gave up long after its deadline";
  kill(holder, SIGKILL);
  // Once the child has been reaped its descriptors are closed, so the Take below does not race
  // with its end.
  ExitOf(holder);
  // The holder's end frees it: the kernel, not the holder, gives it back.
  EXPECT_TRUE(FileLock::Take(path, FileLock::Clock::now() + 1s).has_value());
}

TEST(FileLock, SecondProcessWaitsUntilTheFirstLetsGo) {
  TempFolder folder("file-lock");
  const std::string path = folder.Path + "store.lock";
  // Waiting must work the same with a deadline that is far off and with none.
  for (const auto deadline : {FileLock::Clock::now() + 20s, FileLock::NoDeadline}) {
    const pid_t holder = HoldInChild(path, 400ms);
    const auto start = FileLock::Clock::now();
    const auto lock = FileLock::Take(path, deadline);
    const auto waited = FileLock::Clock::now() - start;
    EXPECT_TRUE(lock.has_value());
    // The child's 400 ms begin before start is taken, so the wait measured here can be shorter
    // than that; 250 ms leaves room for the difference.
    EXPECT_GE(waited, 250ms) << "taken while the other process held it";
    EXPECT_LT(waited, 10s);
    EXPECT_EQ(ExitOf(holder), 0);
  }
}

TEST(FileLock, FileThatCannotBeOpenedIsAnErrorNotAWait) {
  TempFolder folder("file-lock");
  // The link's target does not exist. An open that followed the link and created the file would
  // make "elsewhere", which the last check looks for.
  fs::create_symlink(folder.Path + "elsewhere", folder.Path + "link.lock");
  for (const std::string& path : {folder.Path + "missing/store.lock", folder.Path + "link.lock"}) {
    const auto start = FileLock::Clock::now();
    EXPECT_THROW(FileLock::Take(path, start + 5s), std::system_error) << path;
    // The deadline is five seconds away, so a quick end shows that the error was thrown at once
    // and not retried until then.
    EXPECT_LT(FileLock::Clock::now() - start, 1s) << path;
  }
  EXPECT_FALSE(fs::exists(folder.Path + "elsewhere")) << "followed the link";
}

TEST(FileLock, TakesAFileTheCallerOpened) {
  TempFolder folder("file-lock");
  const std::string path = folder.Path + "admin.lock";
  UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(file.Valid());
  {
    // The descriptor moves into the call, and the end of this scope must free the lock although
    // the test opened the file itself.
    const auto lock = FileLock::Take(std::move(file), path, FileLock::NoDeadline);
    ASSERT_TRUE(lock.has_value());
    EXPECT_FALSE(FreeForOthers(path));
  }
  EXPECT_TRUE(FreeForOthers(path));
}

}  // namespace
