// Writers killed at random points, as a web server ends CGI processes that run too
// long: afterwards every shown entry can still be deleted, no mark lacks its text, and
// entry ids stay distinct and counted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store_invariants.h"
#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

constexpr int Requests = 240;
// Of the requests, this share (per ten) is killed after a random time.
constexpr int KilledPerTen = 4;

// The date and start of slot n of a year in the store's layout (March of 2024 only).
When MarchSlot(int n) { return {2024, 3, 1 + (n / 96 - DayIndex(3, 1)), n % 96}; }

struct Shown {
  int32_t Id;
  int Slot;
  bool Note;
};

// The entries whose copy in folder is shown (its mark set).
std::vector<Shown> ShownIn(const AdminSite& site, int32_t folder) {
  std::vector<Shown> shown;
  const std::string yearPath = "diary/" + std::to_string(folder) + "/year2024.bin";
  if (!site.Exists(yearPath)) return shown;
  const std::string year = site.ReadFile(yearPath);
  for (const auto& [id, copies] : StoredCopies(site, {folder}, 2024)) {
    for (const StoredCopy& copy : copies) {
      const int nibble = Nibble(year, copy.Slot);
      if (copy.Note ? (nibble & 0x1) != 0 : (nibble & 0xC) == 0xC) shown.push_back({id, copy.Slot, copy.Note});
    }
  }
  return shown;
}

// The user and group lists of an entry's participants file.
std::pair<std::string, std::string> ListsOf(const AdminSite& site, int32_t id) {
  const std::string path = "diary/entry_" + std::to_string(id) + ".data";
  std::string users, groups;
  if (!site.Exists(path)) return {users, groups};
  const std::string bytes = site.ReadFile(path);
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = bits * 256 + static_cast<uint8_t>(bytes[at + static_cast<size_t>(b)]);
    const auto value = static_cast<int32_t>(bits);
    std::string& list = value > 0 ? users : groups;
    list += (list.empty() ? "" : ",") + std::to_string(value);
  }
  return {users, groups};
}

// The delete request a form of the shown entry would post.
FormPairs DeleteOf(const AdminSite& site, const Shown& shown) {
  const auto [users, groups] = ListsOf(site, shown.Id);
  const When when = MarchSlot(shown.Slot);
  FormPairs request = shown.Note ? With(TimedNoteRequest("Delete_Note", when, users), "groupidlist", groups)
                              : AppointmentRequest("Delete_Appointment", when, 4, users, groups);
  return WithOld(request, when, 4, shown.Id, users, groups);
}

TEST(WriterKills, AfterWritersKilledAtRandomEveryShownEntryIsWholeAndDeletable) {
  const unsigned seed = TestSeed();
  SCOPED_TRACE("ORVO_TEST_SEED=" + std::to_string(seed));
  AdminSite site;
  site.CopySiteTemplates();
  for (int32_t user = 1; user <= 3; ++user)
    site.AddUser(user, "User, " + std::to_string(user), "u" + std::to_string(user));
  const int32_t sales = site.AddGroup(1, "Sales");
  const std::vector<int32_t> folders{1, 2, 3, sales};
  const std::string groups = std::to_string(sales);

  // How long a request takes here, so that kills fall inside requests.
  const auto before = std::chrono::steady_clock::now();
  site.Post(Query(AppointmentRequest("Add_Appointment", {2024, 3, 1, 0}, 4, "1,2", groups)));
  const auto typical = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);

  std::mt19937 random(seed);
  int killed = 0;
  for (int k = 0; k < Requests; ++k) {
    // Few places, so that requests meet stored entries, clash and edit them.
    const When when{2024, 3, 1 + static_cast<int>(random() % 4), static_cast<int>(random() % 12) * 4 + 32};
    const std::string text = "r" + std::to_string(k);
    FormPairs request;
    const auto shown = ShownIn(site, 1);
    const int choice = static_cast<int>(random() % 10);
    if (choice < 4 || shown.empty()) {
      request = AppointmentRequest("Add_Appointment", when, 4 + static_cast<int>(random() % 8), "1,2", groups);
    } else if (choice < 6) {
      request = With(TimedNoteRequest("Add_Note", when, "1,3"), "groupidlist", groups);
    } else {
      const Shown& old = shown[random() % shown.size()];
      request = DeleteOf(site, old);
      if (choice < 9) {  // an edit of it, to another time
        const std::string action = old.Note ? "Edit_Note" : "Edit_Appointment";
        const auto [users, groupList] = ListsOf(site, old.Id);
        FormPairs edit = old.Note ? With(TimedNoteRequest(action, when, users), "groupidlist", groupList)
                               : AppointmentRequest(action, when, 4, users, groupList);
        request = WithOld(edit, MarchSlot(old.Slot), 4, old.Id, users, groupList);
      }
    }
    request = With(request, "entry", text);
    if (static_cast<int>(random() % 10) < KilledPerTen) {
      const auto after = std::chrono::microseconds(random() % static_cast<unsigned>(typical.count() + 1));
      killed += site.PostKilledAfter(Query(request), after).Status == 128 + SIGKILL;
    } else {
      site.Post(Query(request));
    }
  }
  std::printf("seed %u: %d of %d requests killed (a request takes about %lld us)\n", seed, killed, Requests,
              static_cast<long long>(typical.count()));
  EXPECT_GT(killed, Requests / 20) << "too few requests were killed while running";

  EXPECT_EQ(StoreFaults(site, folders, 2024), "");

  // Every shown entry is deleted by the form it shows, and afterwards nothing is left shown.
  for (int32_t folder : folders) {
    for (const Shown& shown : ShownIn(site, folder)) {
      SCOPED_TRACE("entry " + std::to_string(shown.Id) + " in folder " + std::to_string(folder));
      const RunResult result = site.Post(Query(DeleteOf(site, shown)));
      EXPECT_EQ(result.Out.rfind("Location: /diary/1/", 0), 0u) << result.Out;
    }
  }
  for (int32_t folder : folders) {
    for (const Shown& shown : ShownIn(site, folder)) {
      ADD_FAILURE() << "folder " << folder << " still shows entry " << shown.Id << " at slot " << shown.Slot
                    << (shown.Note ? " (note)" : "") << "; participants "
                    << ListsOf(site, shown.Id).first << " / " << ListsOf(site, shown.Id).second << "; answer "
                    << site.Post(Query(DeleteOf(site, shown))).Out;
    }
    const std::string year = site.ReadFile("diary/" + std::to_string(folder) + "/year2024.bin");
    EXPECT_EQ(year.find_first_not_of('\0'), std::string::npos) << "folder " << folder << " keeps marks";
  }
  EXPECT_EQ(StoreFaults(site, folders, 2024), "");
}

}  // namespace
