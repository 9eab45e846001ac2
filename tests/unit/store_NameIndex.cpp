// The index of a folder's text file names: it answers only for the folder exactly as it
// was listed; whatever another program changes, and whatever damages the index, the
// answer stays that of listing the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Harness.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/NameIndex.h"

namespace {

using Names = std::vector<std::string>;

class NameIndexTest : public ::testing::Test {
 protected:
  AdminSite Site;
  std::string Folder;  // the folder of the participant in hand
  TextNameCache textNames;  // what one request has looked up
  FileCache files;

  void SetUp() override { Use(7); }

  // A participant folder with text files of two years and other files beside them.
  void Use(int participant) {
    Folder = Site.Diary + std::to_string(participant) + "/";
    mkdir(Folder.c_str(), 0755);
    for (const char* name : {"2025_100_1.appt", "2026_5856_2.appt", "2026_5857_3.note", "2026_day_61_4.note",
                             "year2026.bin", "week.htm", "2026_5858_5.tmp"})
      Put(name);
  }
  void Put(const std::string& name) { Site.WriteFile(Folder.substr(Site.Root.size()) + name, "x"); }

  // Lets the folder's last change grow old enough for its stamp to be trusted, then
  // looks a year up once, which leaves an index behind.
  void IndexSettledFolder() {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    textNames = TextNameCache();
    textNames.TextNamesOfYear(Folder, "2026");
    ASSERT_TRUE(FileExists(NameIndexPath(Folder))) << "no index was written for a folder at rest";
  }

  Names Lookup(const std::string& year) {
    textNames = TextNameCache();  // a new request
    return textNames.TextNamesOfYear(Folder, year);
  }
};

const Names Names2026 = {"2026_5856_2.appt", "2026_5857_3.note", "2026_day_61_4.note"};

TEST_F(NameIndexTest, YearNamesAreTheFoldersTextFilesOfThatYearInByteOrder) {
  EXPECT_EQ(Lookup("2026"), Names2026);  // listed
  IndexSettledFolder();
  EXPECT_EQ(Lookup("2026"), Names2026);  // from the index
  EXPECT_EQ(Lookup("2025"), Names{"2025_100_1.appt"});
  EXPECT_EQ(Lookup("1999"), Names{});
  EXPECT_EQ(files.NamesMatching(Folder, "2026_5857_", ".note"), Names{"2026_5857_3.note"});
}

TEST_F(NameIndexTest, NamesDifferingEarlyLateOrOnlyInLengthKeepByteOrder) {
  // Names that part within the first eight bytes, within the next eight, after the
  // sixteenth, and names that begin another name.
  Names names = {"2026_9_1.appt",          "2026_10_1.appt",          "2026_100_1.note",
                 "2026_1000_1.appt",       "2026_10000_1.appt",       "2026_10000_12.appt",
                 "2026_10000_12345.appt",  "2026_10000_123456.appt",  "2026_10000_123457.appt",
                 "2026_10000_1234567.note", "2026_10000_1234567.appt", "2026_35135_2.note"};
  for (const std::string& name : names) Put(name);
  names.insert(names.end(), Names2026.begin(), Names2026.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Lookup("2026"), names);  // listed
  IndexSettledFolder();
  EXPECT_EQ(Lookup("2026"), names);  // from the index
  EXPECT_EQ(files.NamesMatching(Folder, "2026_10000_", ".appt"),
            (Names{"2026_10000_1.appt", "2026_10000_12.appt", "2026_10000_12345.appt", "2026_10000_123456.appt",
                   "2026_10000_1234567.appt", "2026_10000_123457.appt"}));
}

// A request that lists the whole folder keeps only the year in hand; every other year is
// still found, from the index it wrote or, once the folder has changed, from the folder.
TEST_F(NameIndexTest, OneRequestFindsEveryYearAfterListingTheFolder) {
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  TextNameCache request;
  EXPECT_EQ(request.TextNamesOfYear(Folder, "2026"), Names2026);  // listed, index written
  ASSERT_TRUE(FileExists(NameIndexPath(Folder)));
  EXPECT_EQ(request.TextNamesOfYear(Folder, "2025"), Names{"2025_100_1.appt"});
  EXPECT_EQ(request.TextNamesOfYear(Folder, "1999"), Names{});
  Put("2024_300_6.appt");  // by another program, between two lookups of the same request
  EXPECT_EQ(request.TextNamesOfYear(Folder, "2024"), Names{"2024_300_6.appt"});
}

TEST_F(NameIndexTest, ChangesByAnotherProgramAreFoundAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* year;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"file added", [&] { Put("2026_6000_9.appt"); }, "2026",
       {"2026_5856_2.appt", "2026_5857_3.note", "2026_6000_9.appt", "2026_day_61_4.note"}},
      {"file removed", [&] { unlink((Folder + "2026_5857_3.note").c_str()); }, "2026",
       {"2026_5856_2.appt", "2026_day_61_4.note"}},
      {"file renamed", [&] { rename((Folder + "2026_5856_2.appt").c_str(), (Folder + "2026_5856_8.appt").c_str()); },
       "2026", {"2026_5856_8.appt", "2026_5857_3.note", "2026_day_61_4.note"}},
      {"file of a year the index lacks", [&] { Put("2031_7_9.note"); }, "2031", {"2031_7_9.note"}},
  };
  int participant = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(++participant);
    IndexSettledFolder();
    c.change();
    EXPECT_EQ(Lookup(c.year), c.expected);
  }
}

TEST_F(NameIndexTest, DamagedIndexIsNeverBelieved) {
  IndexSettledFolder();
  const std::string index = Site.ReadFile("diary/.names/7");
  ASSERT_EQ(NameIndexPath(Folder), Site.Diary + ".names/7");
  const size_t firstName = index.find("2026_5856_2");
  ASSERT_NE(firstName, std::string::npos);
  std::string otherName = index, cut = index.substr(0, index.size() - 5), noHeaderEnd = index;
  otherName[firstName + 5] = '6';  // "2026_6856_2.appt": a plausible name, the wrong one
  noHeaderEnd.replace(noHeaderEnd.find("\n\n"), 2, "\n");
  for (const std::string& damaged : {otherName, cut, noHeaderEnd, std::string("garbage"), std::string()}) {
    // Written over in place, so that the folder itself does not change.
    const int fd = open((Site.Diary + ".names/7").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, damaged.data(), damaged.size()), static_cast<ssize_t>(damaged.size()));
    close(fd);
    EXPECT_EQ(Lookup("2026"), Names2026) << damaged;
  }
}

}  // namespace
