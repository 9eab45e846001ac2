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
// request and one was stopped while writing (on a loaded machine or under a sanitizer many
// end before their kill, or before they write), within MaxTries.
constexpr int MinTries = 39;
constexpr int WantedKills = 8;
constexpr int MaxTries = 200;

unsigned TestSeed() {
  if (const char* given = std::getenv("ORVO_TEST_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

// Six Fridays at one of 48 half-hour starts; every 48 adds move six weeks on from
// 1 March 2024, so that no two of the adds clash and all stay within 2024.
FormPairs SeriesAdd(int k, const std::string& text) {
  using namespace std::chrono;
  const year_month_day first{sys_days{2024y / March / 1} + days{42 * (k / 48)}};
  const When when{static_cast<int>(first.year()), static_cast<int>(static_cast<unsigned>(first.month())),
                  static_cast<int>(static_cast<unsigned>(first.day())), (k % 48) * 2};
  FormPairs pairs = AppointmentRequest("Add_Appointment", when, 2, "1,2", "0");
  pairs.insert(pairs.end(), {{"repeat", "weekly"}, {"repeatdays", "5"}, {"repeatend", "count"}, {"repeatcount", "6"}});
  return With(pairs, "entry", text);
}

bool AnySeriesUnfinished(const AdminSite& site) {
  for (const std::string& name : site.List("diary"))
    if (name.rfind("series_", 0) == 0 && site.ReadFile("diary/" + name).find("state writing\n") != std::string::npos)
      return true;
  return false;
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
  bool unfinished = false;
  for (; k < MaxTries && (tried < MinTries || killed < WantedKills || !unfinished); ++k, ++tried) {
    const FormPairs request = SeriesAdd(k, "r" + std::to_string(k));
    // Once the minimum is done without a kill inside the writing, aim at the add's later half,
    // where it writes (start-up and checks take the first).
    const unsigned window = static_cast<unsigned>(typical.count() + 1);
    const unsigned offset = tried >= MinTries && !unfinished ? window / 2 : 0;
    const auto after = std::chrono::microseconds(offset + random() % (window - offset));
    if (site.PostKilledAfter(Query(request), after).Status == 128 + SIGKILL) {
      ++killed;
      unfinished = unfinished || AnySeriesUnfinished(site);
    }
  }
  std::printf("seed %u: %d of %d series adds killed (the quickest takes %lld us)%s\n", seed, killed, tried,
              static_cast<long long>(typical.count()), unfinished ? ", one or more while writing" : "");
  EXPECT_GE(killed, WantedKills) << "too few requests were killed while running";
  EXPECT_TRUE(unfinished) << "no add was killed while writing its series";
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
