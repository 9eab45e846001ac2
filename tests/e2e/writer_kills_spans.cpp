// Span writers killed at random points, as a web server ends CGI processes that run too
// long: afterwards no away mark lacks its span, every span a page shows is deleted by its
// form, and then no span and no away mark is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;

constexpr int Requests = 120;
constexpr int KilledPerTen = 4;

// One copy of a span as its file name tells (December 2026 and January 2027 only).
struct SpanCopy {
  int32_t Id;
  When First;
  int Days;
  bool Away;
};

// "<Y>_span_<d>_<days>_<id>.away|.allday", the day index taken as a date of that year.
std::vector<SpanCopy> SpansIn(const AdminSite& site, int32_t folder) {
  std::vector<SpanCopy> spans;
  for (const std::string& name : site.List("diary/" + std::to_string(folder))) {
    const size_t word = name.find("_span_");
    if (word == std::string::npos) continue;
    const int year = std::stoi(name.substr(0, word));
    int index = 0, days = 0, id = 0;
    if (std::sscanf(name.c_str() + word + 6, "%d_%d_%d", &index, &days, &id) != 3) continue;
    // December (first layout index 335) or January.
    const When first = index >= 335 ? When{year, 12, index - 335 + 1, 0} : When{year, 1, index + 1, 0};
    spans.push_back({id, first, days, name.ends_with(".away")});
  }
  return spans;
}

// The away days (year * 1000 + day index) a folder's day files mark.
std::vector<int> MarkedDays(const AdminSite& site, int32_t folder) {
  std::vector<int> days;
  for (int year : {2026, 2027}) {
    const std::string path = "diary/" + std::to_string(folder) + "/day" + std::to_string(year) + ".bin";
    if (!site.Exists(path)) continue;
    const std::string bytes = site.ReadFile(path);
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] & 0x01) days.push_back(year * 1000 + static_cast<int>(i));
  }
  return days;
}

// The days the folder's away spans cover, as MarkedDays counts them.
std::vector<int> CoveredDays(const AdminSite& site, int32_t folder) {
  std::vector<int> days;
  for (const SpanCopy& span : SpansIn(site, folder)) {
    if (!span.Away) continue;
    int year = span.First.Year, index = span.First.Month == 12 ? 335 + span.First.Day - 1 : span.First.Day - 1;
    for (int i = 0; i < span.Days; ++i, ++index) {
      if (index == 366) year += 1, index = 0;
      days.push_back(year * 1000 + index);
    }
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

FormPairs SpanRequest(const std::string& action, const SpanCopy& span, const std::string& users) {
  FormPairs pairs{{"action", action}, {"entrytype", span.Away ? "4" : "5"}, {"userid", "1"}};
  AddDates(pairs, span.First, span.First);
  pairs.insert(pairs.end(), {{"duration", std::to_string(span.Days)}, {"durationold", "None"}});
  AddLists(pairs, users, "0");
  return pairs;
}

TEST(WriterKillsSpans, AfterSpanWritersKilledAtRandomEveryShownSpanIsDeletableAndNoMarkIsAlone) {
  const unsigned seed = TestSeed();
  SCOPED_TRACE("ORVO_TEST_SEED=" + std::to_string(seed));
  AdminSite site;
  site.CopySiteTemplates();
  for (int32_t user = 1; user <= 3; ++user)
    site.AddUser(user, "User, " + std::to_string(user), "u" + std::to_string(user));
  const std::vector<int32_t> folders{1, 2, 3};

  const auto before = std::chrono::steady_clock::now();
  site.Post(Query(SpanRequest("Add_Daily", {0, {2026, 12, 28, 0}, 3, true}, "1,2")));
  const auto typical = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);

  std::mt19937 random(seed);
  int killed = 0;
  for (int k = 0; k < Requests; ++k) {
    // Over the year end, so that spans reach into the next year's day file.
    const SpanCopy next{0, {2026, 12, 24 + static_cast<int>(random() % 8), 0}, 1 + static_cast<int>(random() % 12),
                        random() % 4 != 0};
    const std::vector<SpanCopy> shown = SpansIn(site, 1);
    const int choice = static_cast<int>(random() % 10);
    FormPairs request;
    if (choice < 5 || shown.empty()) {
      request = SpanRequest("Add_Daily", next, random() % 2 ? "1,2" : "1,3");
    } else {
      const SpanCopy& old = shown[random() % shown.size()];
      request = choice < 8 ? SpanRequest("Edit_Daily", next, "1,2") : SpanRequest("Delete_Daily", old, "1");
      request = WithOld(request, old.First, old.Days, old.Id, "1");
    }
    if (static_cast<int>(random() % 10) < KilledPerTen) {
      const auto after = std::chrono::microseconds(random() % static_cast<unsigned>(typical.count() + 1));
      killed += site.PostKilledAfter(Query(request), after).Status == 128 + SIGKILL;
    } else {
      site.Post(Query(request));
    }
  }
  std::printf("seed %u: %d of %d requests killed\n", seed, killed, Requests);
  EXPECT_GT(killed, Requests / 20) << "too few requests were killed while running";

  // Marks come after their text and go before it: a marked day always has its span.
  for (int32_t folder : folders) {
    const std::vector<int> covered = CoveredDays(site, folder);
    for (int day : MarkedDays(site, folder))
      EXPECT_TRUE(std::binary_search(covered.begin(), covered.end(), day)) << "folder " << folder << " day " << day;
  }

  // Every span a page shows is deleted by its form, whose lists name only the viewer.
  for (int32_t folder : folders) {
    for (const SpanCopy& span : SpansIn(site, folder)) {
      SCOPED_TRACE("span " + std::to_string(span.Id) + " in folder " + std::to_string(folder));
      const RunResult result =
          site.Post(Query(WithOld(SpanRequest("Delete_Daily", span, std::to_string(folder)), span.First, span.Days,
                                  span.Id, std::to_string(folder))));
      EXPECT_EQ(result.Out.rfind("Location: /diary/1/", 0), 0u) << result.Out;
    }
  }
  for (int32_t folder : folders) {
    EXPECT_TRUE(SpansIn(site, folder).empty()) << "folder " << folder;
    EXPECT_TRUE(MarkedDays(site, folder).empty()) << "folder " << folder;
  }
}

}  // namespace
