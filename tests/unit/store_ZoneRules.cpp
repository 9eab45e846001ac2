// Time-zone rules read from the tz database answer as the C library's localtime does
// for the same zone, at every change and between them, without the program's TZ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/Errors.h"
#include "orvo/store/TimeZones.h"
#include "orvo/store/ZoneRules.h"

namespace fs = std::filesystem;

namespace {

// The C library's answer, with TZ set for the comparison only.
class LibraryZone {
 public:
  explicit LibraryZone(const std::string& tz) {
    setenv("TZ", tz.c_str(), 1);
    tzset();
  }
  ~LibraryZone() {
    unsetenv("TZ");
    tzset();
  }
  static ZoneObservance At(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    return {local.tm_gmtoff, local.tm_isdst > 0, local.tm_zone != nullptr ? local.tm_zone : ""};
  }
};

std::string Describe(const ZoneObservance& observance) {
  return std::to_string(observance.Offset) + (observance.Daylight ? " summer " : " standard ") + observance.Name;
}

constexpr std::time_t Day = 24 * 60 * 60;
constexpr std::time_t Year1900 = -2208988800;
constexpr std::time_t Year2100 = 4102444800;

// Every zone file of the database (links and copies once each).
std::vector<std::string> AllZones() {
  std::vector<std::string> zones;
  const fs::path root = ZoneFilePath("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), root).string();
    if (name.starts_with("posix/") || name.starts_with("right/") || name == "posixrules" || !KnownZone(name)) continue;
    zones.push_back(name);
  }
  return zones;
}

// The instants where the library's answer changes within [from, to), each found to the
// second, plus a sample every week between them.
std::vector<std::time_t> Probes(std::time_t from, std::time_t to) {
  std::vector<std::time_t> probes;
  for (std::time_t t = from; t < to; t += 7 * Day) {
    probes.push_back(t);
    const ZoneObservance here = LibraryZone::At(t), there = LibraryZone::At(t + 7 * Day);
    if (here == there) continue;
    std::time_t before = t, after = t + 7 * Day;
    while (after - before > 1) {
      const std::time_t middle = before + (after - before) / 2;
      (LibraryZone::At(middle) == here ? before : after) = middle;
    }
    probes.insert(probes.end(), {after - 1, after, after + 1});
  }
  return probes;
}

TEST(ZoneRules, EveryZoneOfTheDatabaseAnswersAsTheLibrary) {
  const std::vector<std::string> zones = AllZones();
  ASSERT_GT(zones.size(), 300u) << "no tz database at " << ZoneFilePath("");
  for (const std::string& name : zones) {
    const ZoneRules zone = ZoneRules::Load(name);
    const LibraryZone library(name);
    int mismatches = 0;
    for (const std::time_t t : Probes(Year1900, Year2100)) {
      const ZoneObservance expected = LibraryZone::At(t);
      const ZoneObservance got = zone.At(t);
      if (got == expected) continue;
      ADD_FAILURE() << name << " at " << t << ": " << Describe(got) << " instead of " << Describe(expected);
      if (++mismatches > 3) break;
    }
  }
}

// Rules as the end of a zone file holds them, for the years after its last change.
TEST(ZoneRules, RulesAnswerAsTheLibraryReadsThemFromTz) {
  const std::vector<std::string> rules = {
      "CET-1CEST,M3.5.0,M10.5.0/3",           // Europe
      "EST5EDT,M3.2.0,M11.1.0",               // North America, default 2:00
      "AEST-10AEDT,M10.1.0,M4.1.0/3",         // southern: summer over the turn of the year
      "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", // half-hour offset and half-hour change
      "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",     // changes at negative hours
      "IST-2IDT,M3.4.4/26,M10.5.0",           // a change after 24:00
      "<-01>1<+00>,M3.5.0/0,M10.5.0/1",
      "NZST-12NZDT,M9.5.0,M4.1.0/3",
      "EST5EDT,0/0,J365/25",                  // summer all year
      "XXX3YYY,J60/2,J300/2",                 // Julian days, leap day not counted
      "XXX3YYY,59/2,299/2",                   // days of the year, leap day counted
      "<+03>-3",                              // no summer time
      "UTC0",
  };
  for (const std::string& text : rules) {
    const ZoneRules zone = ZoneRules::FromRule(text);
    const LibraryZone library(text);
    int mismatches = 0;
    for (const std::time_t t : Probes(946684800 /* 2000 */, 2524608000 /* 2050 */)) {
      if (zone.At(t) == LibraryZone::At(t)) continue;
      ADD_FAILURE() << text << " at " << t << ": " << Describe(zone.At(t)) << " instead of " << Describe(LibraryZone::At(t));
      if (++mismatches > 3) break;
    }
  }
}

TEST(ZoneRules, WallTimesToInstants) {
  const auto wall = [](int year, int month, int day, int hour, int minute) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return timegm(&fields);
  };
  struct Case {
    const char* Zone;
    std::time_t Wall;
    std::time_t Utc;
  };
  const Case cases[] = {
      {"Europe/Berlin", wall(2026, 7, 1, 12, 0), wall(2026, 7, 1, 10, 0)},
      {"Europe/Berlin", wall(2026, 1, 1, 0, 0), wall(2025, 12, 31, 23, 0)},
      // skipped by the clocks: read with the offset before the skip
      {"Europe/Berlin", wall(2026, 3, 29, 2, 30), wall(2026, 3, 29, 1, 30)},
      {"America/New_York", wall(2026, 3, 8, 2, 30), wall(2026, 3, 8, 7, 30)},
      // twice on the clocks: the first time
      {"Europe/Berlin", wall(2026, 10, 25, 2, 30), wall(2026, 10, 25, 0, 30)},
      {"America/New_York", wall(2026, 11, 1, 1, 30), wall(2026, 11, 1, 5, 30)},
      {"Australia/Sydney", wall(2026, 4, 5, 2, 30), wall(2026, 4, 4, 15, 30)},
      {"Australia/Lord_Howe", wall(2026, 10, 4, 2, 15), wall(2026, 10, 3, 15, 45)},
      {"Asia/Kolkata", wall(2026, 5, 1, 9, 0), wall(2026, 5, 1, 3, 30)},
      {"UTC", wall(2026, 5, 1, 9, 0), wall(2026, 5, 1, 9, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoneRules::Load(c.Zone).InstantOfLocal(c.Wall), c.Utc) << c.Zone << " " << c.Wall;
}

TEST(ZoneRules, UnknownZonesAndBrokenFilesAreErrors) {
  EXPECT_THROW(ZoneRules::Load("Nowhere/Special"), DiaryError);
  EXPECT_THROW(ZoneRules::Load("../etc/passwd"), DiaryError);
  std::ifstream file(ZoneFilePath("Europe/Berlin"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_GT(bytes.size(), 100u);
  for (const size_t length : {size_t{0}, size_t{3}, size_t{44}, bytes.size() / 2})
    EXPECT_THROW(ZoneRules::FromTzif(bytes.substr(0, length), "cut"), DiaryError) << length;
  EXPECT_THROW(ZoneRules::FromRule("1CET"), DiaryError);
  EXPECT_THROW(ZoneRules::FromRule(""), DiaryError);
}

}  // namespace
