// The monitor's lock flag and its calls, without sockets or processes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diarymon/Monitor.h"

namespace {

// Processes that have ended, as the holder check sees them; counts the questions.
struct FakeProcesses {
  // Tests may add to this while a WriteCheck is in use; the check looks here anew at each
  // question. Only the pid counts, not the start time.
  std::set<pid_t> Ended;
  int Asked = 0;
  WriteCheck::HolderRuns Check() {
    // The function keeps a pointer to this object, which must therefore outlive the WriteCheck and
    // stay in place. The tests declare it first for that reason.
    return [this](const LockHolder& holder) {
      ++Asked;
      return Ended.count(holder.Pid) == 0;
    };
  }
};

// The two differ in both pid and start time, so neither can pass for the other.
const LockHolder kFirst{101, 5000};
const LockHolder kSecond{202, 6000};

struct Step {
  std::string Method;
  std::string Answer;
};

// Each sequence starts with a fresh lock, and all its calls come from kFirst, which counts as
// running. "0" means free or granted and "-1" refused. A second RequestWrite is refused even to
// the holder itself, while StartingWriting by the holder is accepted.
TEST(MonitorWriteCheck, CallSequencesGiveTheTableAnswers) {
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  };
  const std::vector<Case> cases = {
      {"free right after start", {{"CanWrite", "0"}, {"CanWrite", "0"}}},
      {"request takes, then refuses until finished",
       {{"RequestWrite", "0"}, {"RequestWrite", "-1"}, {"RequestWrite", "-1"}, {"CanWrite", "-1"},
        {"FinishedWriting", "OK"}, {"CanWrite", "0"}, {"RequestWrite", "0"}}},
      {"finished on a free lock changes nothing",
       {{"FinishedWriting", "OK"}, {"CanWrite", "0"}, {"RequestWrite", "0"}}},
      {"starting on a held lock changes nothing",
       {{"RequestWrite", "0"}, {"StartingWriting", "OK"}, {"CanWrite", "-1"}, {"FinishedWriting", "OK"},
        {"CanWrite", "0"}}},
      {"starting takes the lock without an answer",
       {{"StartingWriting", "OK"}, {"RequestWrite", "-1"}, {"CanWrite", "-1"}, {"FinishedWriting", "OK"},
        {"RequestWrite", "0"}}},
      {"names compare without regard to case",
       {{"requestwrite", "0"}, {"CANWRITE", "-1"}, {"finishedWriting", "OK"}, {"canwrite", "0"}}},
      {"unknown names are errors and change nothing",
       {{"Lock", "ERROR unknown method"}, {"", "ERROR unknown method"}, {"RequestWrite ", "ERROR unknown method"},
        {"RequestWriteX", "ERROR unknown method"}, {"Request", "ERROR unknown method"}, {"CanWrite", "0"}}},
  };
  for (const Case& testCase : cases) {
    FakeProcesses processes;
    WriteCheck check(processes.Check());
    for (size_t index = 0; index < testCase.Steps.size(); ++index) {
      const Step& step = testCase.Steps[index];
      // Names must match whole apart from case: a trailing blank, a longer name and a shortened
      // one all count as unknown.
      EXPECT_EQ(check.Call(step.Method, kFirst), step.Answer)
          << testCase.Name << ", step " << index << " (" << step.Method << ")";
    }
    EXPECT_FALSE(check.ShutDownAsked()) << testCase.Name;
  }
}

TEST(MonitorWriteCheck, ShutDownAnswersOkAndGrantsNothingMore) {
  for (bool held : {false, true}) {
    FakeProcesses processes;
    WriteCheck check(processes.Check());
    // With the lock held, kFirst is the holder and the calls of kSecond come from a stranger.
    // Without it, the same calls show that even a free lock is no longer granted.
    if (held) check.StartingWriting(kFirst);
    EXPECT_EQ(check.Call("ShutDown", kSecond), "OK");
    EXPECT_TRUE(check.ShutDownAsked());
    EXPECT_EQ(check.Call("RequestWrite", kSecond), "-1") << held;
    // The holder is checked before the ending: on a held lock the stranger hears that it is not
    // the holder, and on a free one that the monitor is ending.
    EXPECT_EQ(check.Call("StartingWriting", kSecond), held ? kNotTheHolder : "ERROR the monitor is ending");
    // The holder still gives its lock back, so that the monitor may end.
    EXPECT_EQ(check.Call("FinishedWriting", kFirst), "OK");
    EXPECT_TRUE(check.WriteLockFree());
  }
}

// A pid can be used again by a later process, so the start time is compared as well: 101 with 5001
// is not 101 with 5000. A start time of 0 means unknown, and then the pid alone decides.
TEST(MonitorWriteCheck, OnlyTheHoldersProcessChangesAHeldLock) {
  struct Case {
    const char* Name;
    LockHolder Caller;
    bool Holder;
  };
  const std::vector<Case> cases = {
      {"another process", kSecond, false},
      {"a later process with the holder's pid", {kFirst.Pid, kFirst.StartTime + 1}, false},
      {"a process the monitor cannot name", {}, false},
      {"the holder", kFirst, true},
      {"the holder, start time unknown", {kFirst.Pid, 0}, true},
  };
  for (const Case& testCase : cases) {
    FakeProcesses processes;
    WriteCheck check(processes.Check());
    ASSERT_EQ(check.RequestWrite(kFirst), 0);
    EXPECT_EQ(check.Call("StartingWriting", testCase.Caller), testCase.Holder ? "OK" : kNotTheHolder)
        << testCase.Name;
    // Whoever called, the holder on record stays kFirst.
    EXPECT_EQ(check.Holder().Pid, kFirst.Pid) << testCase.Name;
    EXPECT_EQ(check.Call("FinishedWriting", testCase.Caller), testCase.Holder ? "OK" : kNotTheHolder)
        << testCase.Name;
    // The lock is free only if the caller was accepted; a stranger's FinishedWriting must leave it
    // held.
    EXPECT_EQ(check.WriteLockFree(), testCase.Holder) << testCase.Name;
  }
}

TEST(MonitorWriteCheck, TheHolderIsWhoeverTookTheLock) {
  FakeProcesses processes;
  WriteCheck check(processes.Check());
  // Called directly, StartingWriting and FinishedWriting tell by true or false what Call puts into
  // words.
  EXPECT_TRUE(check.StartingWriting(kSecond));
  EXPECT_FALSE(check.StartingWriting(kFirst));  // held: changes nothing, not even the holder
  EXPECT_EQ(check.Holder().Pid, kSecond.Pid);
  EXPECT_EQ(check.Holder().StartTime, kSecond.StartTime);
  EXPECT_TRUE(check.FinishedWriting(kSecond));
  // Pid 0 is the mark of no holder, so giving the lock back must clear the record as well as the
  // flag.
  EXPECT_EQ(check.Holder().Pid, 0);
}

TEST(MonitorWriteCheck, RequestFreesTheLockOfAnEndedHolderFirst) {
  FakeProcesses processes;
  WriteCheck check(processes.Check());
  EXPECT_EQ(check.RequestWrite(kFirst), 0);
  EXPECT_EQ(check.RequestWrite(kSecond), -1);  // holder still runs
  // From here on the check reports kFirst as ended, although it never called FinishedWriting.
  processes.Ended.insert(kFirst.Pid);
  EXPECT_EQ(check.CanWrite(), -1);  // only a request mends the lock
  // One call does both: it finds the holder ended, frees the lock and takes it for the caller,
  // whose pid must then be on record.
  EXPECT_EQ(check.RequestWrite(kSecond), 0);
  EXPECT_EQ(check.Holder().Pid, kSecond.Pid);
  EXPECT_EQ(check.RequestWrite(kFirst), -1);  // the new holder runs
}

TEST(MonitorWriteCheck, LockTakenByStartingWritingIsMendedToo) {
  FakeProcesses processes;
  WriteCheck check(processes.Check());
  // The holder has to be recorded on this way in too; otherwise the request below could not find
  // out that it ended, and the lock would stay held.
  check.StartingWriting(kFirst);
  processes.Ended.insert(kFirst.Pid);
  EXPECT_EQ(check.RequestWrite(kSecond), 0);
}

TEST(MonitorWriteCheck, HolderIsCheckedOnlyWhenTheLockIsHeldByAKnownProcess) {
  FakeProcesses processes;
  WriteCheck check(processes.Check());
  EXPECT_EQ(check.RequestWrite(kFirst), 0);
  // The lock was free, so there was no holder to ask about.
  EXPECT_EQ(processes.Asked, 0);
  check.FinishedWriting(kFirst);
  const LockHolder unknown{};  // peer credentials were not available
  EXPECT_EQ(check.RequestWrite(unknown), 0);
  // Marks pid 0 as ended. If the check were asked about the unknown holder, it would say the
  // process is gone and the lock would be freed, so both the refusal and the count of 0 show that
  // it was not asked.
  processes.Ended.insert(0);
  EXPECT_EQ(check.RequestWrite(kFirst), -1);  // an unknown holder is never freed behind its back
  EXPECT_EQ(processes.Asked, 0);
}

}  // namespace
