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

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

constexpr int Clients = 8;
constexpr int RequestsPerClient = 25;

class WriterConcurrency : public ::testing::Test {
 protected:
  tSite site;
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
tWhen SlotOf(int client, int k) {
  const int hour = client * RequestsPerClient + k;
  return {2024, 3, 1 + hour / 24, hour % 24 * 4};
}

TEST_F(WriterConcurrency, EveryAddOfManyClientsIsStoredUnderItsOwnId) {
  std::vector<std::string> failures(Clients);
  std::latch start(Clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < Clients; ++c) {
    threads.emplace_back([&, c] {
      const int32_t user = c + 2;
      start.arrive_and_wait();
      for (int k = 0; k < RequestsPerClient; ++k) {
        // Every appointment also belongs to user 1 and the group: their year files are
        // rewritten by every request.
        tPairs request = AppointmentRequest("Add_Appointment", SlotOf(c, k), 4, "1," + std::to_string(user),
                                            std::to_string(sales), user);
        request = With(request, "entry", "c" + std::to_string(c) + "k" + std::to_string(k));
        request = With(request, "useridlistview", std::to_string(user));
        const tRunResult result = site.Post(Query(request));
        if (result.Out != Location("/diary/" + std::to_string(user) + "/week.htm"))
          failures[c] += "request " + std::to_string(k) + ": " + result.Out + "\n";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int c = 0; c < Clients; ++c) EXPECT_EQ(failures[c], "") << "client " << c;
  const std::string errorCode = site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  ASSERT_EQ(errorCode, "");

  EXPECT_EQ(LastEntry(site), Clients * RequestsPerClient);
  const std::string userOneYear = site.ReadFile(Folder(1) + "year2024.bin");
  const std::string salesYear = site.ReadFile(Folder(sales) + "year2024.bin");
  std::set<int32_t> ids;
  for (int c = 0; c < Clients; ++c) {
    const int32_t user = c + 2;
    const std::string userYear = site.ReadFile(Folder(user) + "year2024.bin");
    for (int k = 0; k < RequestsPerClient; ++k) {
      SCOPED_TRACE("client " + std::to_string(c) + " request " + std::to_string(k));
      const tWhen when = SlotOf(c, k);
      const int n = SlotIndex(when.Month, when.Day, when.Slot);
      const std::string prefix = "2024_" + std::to_string(n) + "_";
      std::string name;
      for (const std::string& file : site.List(Folder(1))) {
        if (file.rfind(prefix, 0) == 0) name = file;
      }
      ASSERT_FALSE(name.empty());
      const int32_t id = std::stoi(name.substr(prefix.size()));
      ids.insert(id);
      const std::string text = "c" + std::to_string(c) + "k" + std::to_string(k);
      for (int32_t owner : {1, user, sales}) EXPECT_EQ(site.ReadFile(Folder(owner) + name), text) << owner;
      EXPECT_EQ(site.ReadFile("diary/entry_" + std::to_string(id) + ".data"), EncodeIds({1, user, sales}));
      for (const std::string* year : {&userOneYear, &salesYear, &userYear}) {
        EXPECT_EQ(Nibble(*year, n), 0xC);
        for (int s = 1; s < 4; ++s) EXPECT_EQ(Nibble(*year, n + s), 0x4);
      }
    }
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(Clients * RequestsPerClient));
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), Clients * RequestsPerClient);
  int starts = 0;
  for (int n = 0; n < 35136; ++n) starts += Nibble(userOneYear, n) == 0xC;
  EXPECT_EQ(starts, Clients * RequestsPerClient);
}

TEST_F(WriterConcurrency, OfTwoClashingAddsOneBecomesTimedNotes) {
  constexpr int Rounds = 4;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const tWhen when{2024, 4, 1 + round, 40};
    std::string answers[2];
    std::latch start(2);
    std::vector<std::thread> threads;
    for (int side = 0; side < 2; ++side) {
      threads.emplace_back([&, side] {
        const tPairs request =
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
    EXPECT_EQ(Nibble(site.ReadFile(Folder(1) + "year2024.bin"), SlotIndex(4, 1 + round, 40)), 0xD);
  }
  EXPECT_EQ(LastEntry(site), 2 * Rounds);
}

}  // namespace
