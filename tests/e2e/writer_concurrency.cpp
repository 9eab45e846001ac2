// Many writers at once through the built programs: the write lock must keep every
// store change and every entry id apart.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>

#include "e2e/monitor_Probe.h"
#include "store_invariants.h"
#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

// User 1 takes part in every request of the first test, so client c posts as user c + 2. SetUp
// therefore adds Clients + 1 users, here 1 to 9. With 25 requests each, the test stores 200
// appointments.
constexpr int Clients = 8;
constexpr int RequestsPerClient = 25;

class WriterConcurrency : public ::testing::Test {
 protected:
  AdminSite site;
  int32_t sales = 0;

  void SetUp() override {
    site.CopySiteTemplates();
    for (int32_t user = 1; user <= Clients + 1; ++user)
      site.AddUser(user, "User, " + std::to_string(user), "u" + std::to_string(user));
    sales = site.AddGroup(1, "Sales");
  }

  std::string Folder(int32_t id) const { return "diary/" + std::to_string(id) + "/"; }
};

// Appointment k of client c: one hour of its own, 24 to a day from 1 March 2024.
When SlotOf(int client, int k) {
  // Each pair of client and request gives a different hour, so these adds never clash in time.
  // Client 2, request 5: hour 2 * 25 + 5 = 55, which is day 1 + 2 = 3 March and slot 7 * 4 = 28.
  // The last hour, 199, falls on 9 March.
  const int hour = client * RequestsPerClient + k;
  return {2024, 3, 1 + hour / 24, hour % 24 * 4};
}

TEST_F(WriterConcurrency, EveryAddOfManyClientsIsStoredUnderItsOwnId) {
  // Each thread writes only to its own element, so no lock is needed. The expectations run on the
  // main thread once all threads are joined.
  std::vector<std::string> failures(Clients);
  // Holds every thread back until all of them exist, so that the first requests really overlap.
  std::latch start(Clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < Clients; ++c) {
    threads.emplace_back([&, c] {
      const int32_t user = c + 2;
      start.arrive_and_wait();
      for (int k = 0; k < RequestsPerClient; ++k) {
        // Every appointment also belongs to user 1 and the group: their year files are
        // rewritten by every request.
        FormPairs request = AppointmentRequest("Add_Appointment", SlotOf(c, k), 4, "1," + std::to_string(user),
                                            std::to_string(sales), user);
        // The text is different for each request, for example c3k7. Comparing it later shows that
        // an id's file holds its own request's text and not another's.
        request = With(request, "entry", "c" + std::to_string(c) + "k" + std::to_string(k));
        request = With(request, "useridlistview", std::to_string(user));
        const RunResult result = site.Post(Query(request));
        // The only answer counted as success is the redirect to the client's own week page. Any
        // other output is kept with its request number for the failure message.
        if (result.Out != Location("/diary/" + std::to_string(user) + "/week.htm"))
          failures[c] += "request " + std::to_string(k) + ": " + result.Out + "\n";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int c = 0; c < Clients; ++c) EXPECT_EQ(failures[c], "") << "client " << c;
  const std::string errorCode = site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  ASSERT_EQ(errorCode, "");

  // As many ids as requests: none was skipped and none was used up by a request that stored
  // nothing.
  EXPECT_EQ(LastEntry(site), Clients * RequestsPerClient);
  const std::string userOneYear = site.ReadFile(Folder(1) + "year2024.bin");
  const std::string salesYear = site.ReadFile(Folder(sales) + "year2024.bin");
  std::set<int32_t> ids;
  for (int c = 0; c < Clients; ++c) {
    const int32_t user = c + 2;
    const std::string userYear = site.ReadFile(Folder(user) + "year2024.bin");
    for (int k = 0; k < RequestsPerClient; ++k) {
      SCOPED_TRACE("client " + std::to_string(c) + " request " + std::to_string(k));
      const When when = SlotOf(c, k);
      const int n = SlotIndex(when.Month, when.Day, when.Slot);
      // The closing underscore matters: without it slot 12 would also match files of slots 120 to
      // 129.
      const std::string prefix = "2024_" + std::to_string(n) + "_";
      std::string name;
      for (const std::string& file : site.List(Folder(1))) {
        if (file.rfind(prefix, 0) == 0) name = file;
      }
      // Stops the test here, because the next line would run substr past the end of an empty name.
      ASSERT_FALSE(name.empty());
      // What follows the prefix starts with the entry id; stoi stops at the first character that
      // is not a digit, so the ending does no harm.
      const int32_t id = std::stoi(name.substr(prefix.size()));
      ids.insert(id);
      const std::string text = "c" + std::to_string(c) + "k" + std::to_string(k);
      // The same file name must stand in the folders of all three owners, with this request's text
      // in each.
      for (int32_t owner : {1, user, sales}) EXPECT_EQ(site.ReadFile(Folder(owner) + name), text) << owner;
      EXPECT_EQ(site.ReadFile("diary/entry_" + std::to_string(id) + ".data"), EncodeIds({1, user, sales}));
      for (const std::string* year : {&userOneYear, &salesYear, &userYear}) {
        // An hour fills four slots: the first carries the start mark 0xC, the other three the
        // continuation mark 0x4. Had two writers changed a year file from the same old copy, one
        // of these marks would be missing.
        EXPECT_EQ(Nibble(*year, n), 0xC);
        for (int s = 1; s < 4; ++s) EXPECT_EQ(Nibble(*year, n + s), 0x4);
      }
    }
  }
  // Together with the lowest id 1 and the highest id 200, 200 different values can only be 1 to
  // 200 without a gap.
  EXPECT_EQ(ids.size(), static_cast<size_t>(Clients * RequestsPerClient));
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), Clients * RequestsPerClient);
  int starts = 0;
  // Runs over the whole leap year, 366 * 96 = 35136 slots. The checks above find lost marks; this
  // count also finds starts where no request put one.
  for (int n = 0; n < 35136; ++n) starts += Nibble(userOneYear, n) == 0xC;
  EXPECT_EQ(starts, Clients * RequestsPerClient);
}

// Both requests ask for the same hour for user 1 and differ only in their text. Either may win, so
// the checks compare sets of pages and texts first, then tie the winning text to its page.
TEST_F(WriterConcurrency, OfTwoClashingAddsOneBecomesTimedNotes) {
  constexpr int Rounds = 4;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new day for each round, so earlier rounds cannot cause the clash.
    const When when{2024, 4, 1 + round, 40};
    std::string answers[2];
    std::latch start(2);
    std::vector<std::thread> threads;
    for (int side = 0; side < 2; ++side) {
      threads.emplace_back([&, side] {
        const FormPairs request =
            With(AppointmentRequest("Add_Appointment", when, 4, "1"), "entry", side == 0 ? "first" : "second");
        start.arrive_and_wait();
        answers[side] = site.Post(Query(request)).Out;
      });
    }
    for (std::thread& thread : threads) thread.join();

    const std::multiset<std::string> pages{answers[0], answers[1]};
    EXPECT_EQ(pages, (std::multiset<std::string>{Location("/diary/1/week.htm"), Location("/diary/1/conflict.htm")}));
    const std::string prefix = "2024_" + std::to_string(SlotIndex(4, 1 + round, 40)) + "_";
    std::vector<std::string> appointments, notes;
    for (const std::string& file : site.List(Folder(1))) {
      // Files of this slot are split by their ending: .appt is an appointment, anything else a
      // note. The size check keeps size() - 5 from wrapping round on short names.
      if (file.rfind(prefix, 0) != 0) continue;
      (file.size() > 5 && file.compare(file.size() - 5, 5, ".appt") == 0 ? appointments : notes).push_back(file);
    }
    ASSERT_EQ(appointments.size(), 1u);
    ASSERT_EQ(notes.size(), 1u);
    const std::string stored = site.ReadFile(Folder(1) + appointments[0]);
    const std::string asNote = site.ReadFile(Folder(1) + notes[0]);
    EXPECT_EQ(std::set<std::string>({stored, asNote}), (std::set<std::string>{"first", "second"}));
    // The appointment's page is the week page, the note's the conflict page.
    EXPECT_EQ(answers[stored == "first" ? 0 : 1], Location("/diary/1/week.htm"));
    // 0xD is the start mark 0xC with the lowest bit set too: the slot now holds both an
    // appointment start and a timed note.
    EXPECT_EQ(Nibble(site.ReadFile(Folder(1) + "year2024.bin"), SlotIndex(4, 1 + round, 40)), 0xD);
  }
  // The note takes an entry id just as the appointment does, so four rounds use eight.
  EXPECT_EQ(LastEntry(site), 2 * Rounds);
}

// The running monitors serving a socket (found by their command lines).
std::vector<pid_t> MonitorsOf(const std::string& socket) {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  while (const dirent* entry = readdir(proc)) {
    // Names in /proc that do not start with a number, such as self, give 0 and are skipped.
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    // Plain reads: a process that ends meanwhile makes the read fail, not throw.
    const int fd = open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) continue;
    const std::string line(buffer, static_cast<size_t>(got));
    std::vector<std::string> words;
    // The command line holds each argument ended by a zero byte. A last word cut off by the buffer
    // has no such end and is left out.
    for (size_t begin = 0, end; (end = line.find('\0', begin)) != std::string::npos; begin = end + 1)
      words.push_back(line.substr(begin, end - begin));
    // The first word must equal the binary's path exactly, and a later word the socket, so
    // monitors of other sites are left alone.
    if (words.empty() || words[0] != DIARYMON_BINARY) continue;
    for (const std::string& word : words) {
      if (word == socket) pids.push_back(pid);
    }
  }
  closedir(proc);
  return pids;
}

// The seed of a randomised test: ORVO_TEST_SEED when set (to repeat a run), else fresh.
unsigned TestSeed() {
  // The seed repeats the random choices, not the timing between threads and processes.
  if (const char* given = std::getenv("ORVO_TEST_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

// One writer's appointments as the answers reported them: hour -> (entry id, text).
struct WriterModel {
  // Filled only by its own writer thread until the join; the main thread reads and extends it
  // afterwards. An id of 0 means that no file was found after a success, which the final checks
  // report.
  std::map<int, std::pair<int32_t, std::string>> Stored;
  std::set<int> Uncertain;  // hours touched by a request that failed: either outcome is right
  int Succeeded = 0;
  int Failed = 0;
};

constexpr int ChaosWriters = 6;
constexpr int ChaosRequestsPerWriter = 30;
// Two whole days per writer, so no two writers share an hour. Writer 3, hour 30: day 1 + 6 + 1 = 8
// May, slot 6 * 4 = 24.
constexpr int HoursPerWriter = 48;

// Hour h of writer c: its own two days from 1 May 2024.
When ChaosHour(int writer, int hour) { return {2024, 5, 1 + writer * 2 + hour / 24, hour % 24 * 4}; }

// The id of the appointment standing in writer c's hour, 0 when none.
int32_t ChaosEntryId(const AdminSite& site, int writer, int hour) {
  const When when = ChaosHour(writer, hour);
  const std::string prefix = "2024_" + std::to_string(SlotIndex(when.Month, when.Day, when.Slot)) + "_";
  for (const std::string& name : StoreFiles(site, writer + 2)) {
    if (name.rfind(prefix, 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".appt") == 0)
      return std::stoi(name.substr(prefix.size()));
  }
  return 0;
}

// The writers add, move and delete appointments while the main thread kills, stops and restarts
// the monitor. Each writer records what its answers promised. After the join, one calm request per
// writer must succeed, and only then is the store compared with those records.
TEST_F(WriterConcurrency, MonitorKilledRestartedAndShutDownNeverLetsTwoWritersIn) {
  const unsigned seed = TestSeed();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("ORVO_TEST_SEED=" + std::to_string(seed));
  std::atomic<int> writersLeft = ChaosWriters;
  std::atomic<int> answered = 0;  // requests answered so far, by all writers
  std::vector<WriterModel> models(ChaosWriters);

  std::vector<std::thread> threads;
  for (int c = 0; c < ChaosWriters; ++c) {
    threads.emplace_back([&, c] {
      std::mt19937 random(seed + static_cast<unsigned>(c));
      WriterModel& model = models[c];
      const int32_t user = c + 2;
      const std::string users = "1," + std::to_string(user);
      auto idAt = [&](int hour) { return ChaosEntryId(site, c, hour); };
      auto freeHour = [&]() -> std::optional<int> {
        // Uncertain hours are never used again, so free ones can run out. After 200 draws without
        // luck the writer ends its work early.
        for (int tries = 0; tries < 200; ++tries) {
          const int hour = static_cast<int>(random() % HoursPerWriter);
          if (!model.Stored.count(hour) && !model.Uncertain.count(hour)) return hour;
        }
        return std::nullopt;
      };
      for (int k = 0; k < ChaosRequestsPerWriter; ++k) {
        const std::string text = "w" + std::to_string(c) + "r" + std::to_string(k);
        const int choice = static_cast<int>(random() % 10);
        const auto target = freeHour();
        if (!target) break;
        std::optional<int> old;
        // Choices 0 to 3 add, 4 to 7 edit and 8 or 9 delete. While nothing is stored, every choice
        // becomes an add.
        if (!model.Stored.empty() && choice >= 4) {
          auto it = model.Stored.begin();
          std::advance(it, static_cast<long>(random() % model.Stored.size()));
          old = it->first;
        }
        const bool deleting = old && choice >= 8;
        const std::string action = !old ? "Add_Appointment" : deleting ? "Delete_Appointment" : "Edit_Appointment";
        FormPairs request = AppointmentRequest(action, ChaosHour(c, *target), 4, users, "0", user);
        if (old) request = WithOld(request, ChaosHour(c, *old), 4, model.Stored[*old].first, users);
        request = With(With(request, "entry", text), "useridlistview", std::to_string(user));
        const RunResult result = site.Post(Query(request));
        ++answered;
        const bool success = result.Out == Location("/diary/" + std::to_string(user) + "/week.htm");
        // A failed request may have done its work, or part of it, before failing. Both its hours
        // become uncertain, and the old entry is no longer expected to exist.
        if (!success) {
          ++model.Failed;
          model.Uncertain.insert(*target);
          if (old) {
            model.Uncertain.insert(*old);
            model.Stored.erase(*old);
          }
          continue;
        }
        ++model.Succeeded;
        // An edit moves the entry: the old hour goes and the target hour comes in, with its id
        // read back from the store. A delete only removes the old hour.
        if (old) model.Stored.erase(*old);
        if (!deleting) model.Stored[*target] = {idAt(*target), text};
      }
      --writersLeft;
    });
  }

  // The monitor's troubles, at random moments while the writers work.
  int kills = 0, stops = 0, shutDowns = 0;
  std::vector<pid_t> byHand;  // monitors started by this test, ended by it
  std::mt19937 random(seed);
  int answeredAtStrike = 0;
  while (writersLeft > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
    // Strike as often as the writers get through, not by the clock: a slow machine gets the same
    // mix of troubles per request as a fast one.
    if (answered <= answeredAtStrike) continue;
    answeredAtStrike = answered;
    // Mostly strike while some writer holds the lock: that is when a lost lock does harm.
    if (random() % 4 != 0) {
      const int fd = probe::Connect(site.Socket);
      // Asks up to 50 times, 1 ms apart, for as long as the answer is "0". The strike follows in
      // any case, even when the connection failed.
      for (int look = 0; fd >= 0 && look < 50 && probe::Ask(fd, "CanWrite") == "0"; ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (fd >= 0) close(fd);
    }
    const std::vector<pid_t> monitors = MonitorsOf(site.Socket);
    // Half the strikes kill outright, a quarter send SIGTERM and a quarter ask the monitor itself
    // to shut down.
    switch (random() % 4) {
      case 0:
      case 1:
        for (pid_t pid : monitors) kill(pid, SIGKILL), ++kills;
        break;
      case 2:
        for (pid_t pid : monitors) kill(pid, SIGTERM), ++stops;
        break;
      default:
        probe::AskOnce(site.Socket, "ShutDown");
        ++shutDowns;
        break;
    }
    // One strike in four also starts a monitor on the same socket, which may meet one that is
    // still running or being started.
    if (random() % 4 == 0) byHand.push_back(probe::Spawn({DIARYMON_BINARY, "--socket", site.Socket}));
  }
  for (std::thread& thread : threads) thread.join();
  // Clears away all monitors found, so the calm requests below do not depend on one that survived
  // the troubles.
  for (pid_t pid : MonitorsOf(site.Socket)) kill(pid, SIGKILL);
  for (pid_t pid : byHand) {
    kill(pid, SIGKILL);
    probe::WaitExit(pid, std::chrono::seconds(2));
  }
  std::printf("seed %u: %d monitor kills, %d stop signals, %d shutdowns\n", seed, kills, stops, shutDowns);

  // Once the troubles end, every writer gets through again.
  for (int c = 0; c < ChaosWriters; ++c) {
    WriterModel& model = models[c];
    int hour = 0;
    while (hour < HoursPerWriter && (model.Stored.count(hour) || model.Uncertain.count(hour))) ++hour;
    // A writer with no hour left untouched has no calm request.
    if (hour == HoursPerWriter) continue;
    const int32_t user = c + 2;
    const std::string text = "w" + std::to_string(c) + "calm";
    FormPairs request = AppointmentRequest("Add_Appointment", ChaosHour(c, hour), 4, "1," + std::to_string(user), "0", user);
    request = With(With(request, "entry", text), "useridlistview", std::to_string(user));
    const RunResult result = site.Post(Query(request));
    ASSERT_EQ(result.Out, Location("/diary/" + std::to_string(user) + "/week.htm")) << "writer " << c << " after the troubles";
    model.Stored[hour] = {ChaosEntryId(site, c, hour), text};
    ++model.Succeeded;
  }
  for (pid_t pid : MonitorsOf(site.Socket)) kill(pid, SIGKILL);

  std::vector<int32_t> folders;
  for (int32_t id = 1; id <= ChaosWriters + 1; ++id) folders.push_back(id);
  EXPECT_EQ(StoreFaults(site, folders, 2024), "");

  int succeeded = 0;
  std::set<int32_t> ids;
  for (int c = 0; c < ChaosWriters; ++c) {
    const int32_t user = c + 2;
    succeeded += models[c].Succeeded;
    // Every entry whose last request answered success is there, whole, for both participants.
    for (const auto& [hour, stored] : models[c].Stored) {
      SCOPED_TRACE("writer " + std::to_string(c) + " hour " + std::to_string(hour));
      ASSERT_GT(stored.first, 0) << "no text file after a successful request";
      // The set spans all writers, so an id given to two different writers is found as well.
      EXPECT_TRUE(ids.insert(stored.first).second) << "entry id " << stored.first << " given twice";
      const std::string name = AppointmentName(ChaosHour(c, hour), stored.first);
      for (int32_t owner : {1, user}) {
        ASSERT_TRUE(site.Exists(Folder(owner) + name)) << owner;
        EXPECT_EQ(site.ReadFile(Folder(owner) + name), stored.second);
        const std::string year = site.ReadFile(Folder(owner) + "year2024.bin");
        const When when = ChaosHour(c, hour);
        const int n = SlotIndex(when.Month, when.Day, when.Slot);
        EXPECT_EQ(Nibble(year, n), 0xC) << owner << ": the start mark is lost";
        for (int s = 1; s < 4; ++s) EXPECT_EQ(Nibble(year, n + s), 0x4) << owner << ": a continuation is lost";
      }
      EXPECT_EQ(site.ReadFile("diary/entry_" + std::to_string(stored.first) + ".data"), EncodeIds({1, user}));
    }
    // Nothing else stands in the writer's hours but what an uncertain request may have left.
    for (const auto& [id, copies] : StoredCopies(site, {user}, 2024)) {
      for (const StoredCopy& copy : copies) {
        // Stays false when the copy's slot is none of the writer's hours. An uncertain hour
        // accepts any id, a stored hour only the recorded one.
        bool known = false;
        for (int hour = 0; hour < HoursPerWriter; ++hour) {
          const When when = ChaosHour(c, hour);
          if (SlotIndex(when.Month, when.Day, when.Slot) != copy.Slot) continue;
          known = models[c].Uncertain.count(hour) ||
                  (models[c].Stored.count(hour) && models[c].Stored.at(hour).first == id);
        }
        EXPECT_TRUE(known) << "writer " << c << ": entry " << id << " at slot " << copy.Slot
                           << " stands where no successful request left it";
      }
    }
  }
  // The troubles must not make every request fail: some get through while they last.
  std::printf("%d of %d requests succeeded\n", succeeded, ChaosWriters * ChaosRequestsPerWriter + ChaosWriters);
  // The calm round adds at most one success per writer, six in all, so a seventh must have come
  // during the troubles.
  EXPECT_GT(succeeded, ChaosWriters);
}

}  // namespace
