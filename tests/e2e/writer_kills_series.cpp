// Series adds killed at random points: afterwards no mark lacks its text, every shown
// occurrence can be deleted, and diaryadmin check names each unfinished series and its
// repair removes it, leaving finished series whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store_invariants.h"
#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

// At least MinTries killed adds, and more until WantedKills of them were stopped inside the
// request (on a loaded machine many end before their kill), within MaxTries.
constexpr int MinTries = 39;
constexpr int WantedKills = 8;
constexpr int MaxTries = 117;

unsigned TestSeed() {
  if (const char* given = std::getenv("ORVO_TEST_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

// Three Fridays from the first Friday of March, April or May 2024 (40 adds each), at a
// start of its own, so that none clashes.
FormPairs SeriesAdd(int k, const std::string& text) {
  static constexpr int FirstFridays[][2] = {{3, 1}, {4, 5}, {5, 3}};
  const auto [month, day] = FirstFridays[(k / 40) % 3];
  FormPairs pairs = AppointmentRequest("Add_Appointment", {2024, month, day, (k % 40) * 2}, 2, "1,2", "0");
  pairs.insert(pairs.end(), {{"repeat", "weekly"}, {"repeatdays", "5"}, {"repeatend", "count"}, {"repeatcount", "3"}});
  return With(pairs, "entry", text);
}

RunResult Check(const AdminSite& site, bool repair) {
  std::vector<std::string> arguments{"check", "--ini", site.Root + "orvo.ini"};
  if (repair) arguments.push_back("--repair");
  return RunProgram(DIARYADMIN_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, "");
}

std::vector<std::string> SeriesRecords(const AdminSite& site) {
  std::vector<std::string> names;
  for (const std::string& name : site.List("diary"))
    if (name.rfind("series_", 0) == 0) names.push_back(name);
  return names;
}

TEST(WriterKillsSeries, KilledSeriesAddsAreDeletableAndCheckRepairRemovesThem) {
  const unsigned seed = TestSeed();
  SCOPED_TRACE("ORVO_TEST_SEED=" + std::to_string(seed));
  AdminSite site;
  site.CopySiteTemplates();
  for (int32_t user = 1; user <= 2; ++user) site.AddUser(user, "User, " + std::to_string(user), "u" + std::to_string(user));
  const std::vector<int32_t> folders{1, 2};

  // The quickest of three whole adds: a kill at random below it falls inside most adds.
  auto typical = std::chrono::microseconds::max();
  int k = 0;
  for (; k < 3; ++k) {
    const auto before = std::chrono::steady_clock::now();
    site.Post(Query(SeriesAdd(k, "timed" + std::to_string(k))));
    typical = std::min(typical, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - before));
  }

  std::mt19937 random(seed);
  int killed = 0;
  int tried = 0;
  for (; k < MaxTries && (tried < MinTries || killed < WantedKills); ++k, ++tried) {
    const FormPairs request = SeriesAdd(k, "r" + std::to_string(k));
    const auto after = std::chrono::microseconds(random() % static_cast<unsigned>(typical.count() + 1));
    killed += site.PostKilledAfter(Query(request), after).Status == 128 + SIGKILL;
  }
  std::printf("seed %u: %d of %d series adds killed (the quickest takes %lld us)\n", seed, killed, tried,
              static_cast<long long>(typical.count()));
  EXPECT_GE(killed, WantedKills) << "too few requests were killed while running";
  EXPECT_EQ(StoreFaults(site, folders, 2024), "");

  const RunResult found = Check(site, false);
  const RunResult mended = Check(site, true);
  EXPECT_EQ(mended.Status, 0) << mended.Out << mended.Err;
  EXPECT_EQ(Check(site, false).Status, 0);
  EXPECT_EQ(StoreFaults(site, folders, 2024), "");

  // What is left: finished series only, each occurrence whole in both diaries.
  const auto copies = StoredCopies(site, folders, 2024);
  size_t occurrences = 0;
  for (const std::string& name : SeriesRecords(site)) {
    const std::string record = site.ReadFile("diary/" + name);
    EXPECT_NE(record.find("state complete\n"), std::string::npos) << record;
    for (size_t at = record.find("occurrence "); at != std::string::npos; at = record.find("occurrence ", at + 1)) {
      const int32_t id = std::stoi(record.substr(at + 11));
      ++occurrences;
      ASSERT_TRUE(copies.count(id)) << name << " lists " << id << " without copies";
      EXPECT_EQ(copies.at(id).size(), 2u) << id;
      EXPECT_EQ(site.ReadFile("diary/entry_" + std::to_string(id) + ".data"), EncodeIds({1, 2}));
    }
  }
  // Every copy left belongs to a finished series.
  EXPECT_EQ(copies.size(), occurrences) << found.Out;
  EXPECT_NE(found.Out.find("was not finished when its writer stopped"), std::string::npos) << found.Out;
  EXPECT_GE(SeriesRecords(site).size(), 1u);
}

}  // namespace
