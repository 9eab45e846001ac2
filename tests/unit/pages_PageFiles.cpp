// Pages of their own: names, the clean-up rule, the one change of the user's folder, and
// the view a page address that leads nowhere gets instead.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "orvo/pages/PageFiles.h"
#include "orvo/request/MissingPage.h"
#include "support/Harness.h"

namespace {

using Clock = std::chrono::system_clock;

// A page file name whose key says it was written at time.
std::string PageAt(Clock::time_point time, const std::string& page = "week.htm") {
  // The key takes 16 hex digits for the nanoseconds and 8 for the fixed number, 24 in all, so 32
  // bytes leave room for the end zero. The zero padding makes keys sort as text in the order of
  // their times.
  char key[32];
  std::snprintf(key, sizeof key, "%016llx%08x",
                static_cast<unsigned long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count()),
                1234u);
  // The parentheses are needed: key is a char array, and key + "-" would add two pointers, which
  // does not compile.
  return key + ("-" + page);
}

// Gives each test a site with user 1, whose folder is the parent of the page folder p. UserFolder
// ends in a slash because file names are put straight after it.
class PageFiles : public ::testing::Test {
 protected:
  AdminSite site;
  void SetUp() override { site.AddUser(1, "Ek, Ola", "ola"); }
  std::string UserFolder() const { return site.Diary + "1/"; }
};

TEST_F(PageFiles, EveryPageHasItsOwnFileAndAddressInThePageFolder) {
  std::set<std::string> addresses;
  for (int i = 0; i < 50; ++i) {
    const PagePlace place = WriteOwnPage(UserFolder(), "/diary/1/", "week.htm", "page " + std::to_string(i));
    // insert reports false for an address already in the set, so a repeated address fails here
    // even when the earlier file was overwritten.
    EXPECT_TRUE(addresses.insert(place.Address).second) << place.Address;
    ASSERT_EQ(place.Address.rfind("/diary/1/p/", 0), 0u) << place.Address;
    EXPECT_EQ(place.File, site.Diary + place.Address.substr(std::string("/diary/").size()));
    // Index 7 is just past "/diary/". Index 11 below is just past "/diary/1/p/" and leaves the
    // bare file name; it would have to change for a user id of two digits.
    EXPECT_EQ(site.ReadFile("diary/" + place.Address.substr(7)), "page " + std::to_string(i));
    EXPECT_EQ(PageNameOfFile(place.Address.substr(11)), "week.htm");
  }
}

TEST_F(PageFiles, WritingPagesLeavesTheUsersFolderAsItWasAfterTheFirst) {
  // An earlier version's pages in the user's folder go with the first page of the page folder.
  site.WriteFile("diary/1/week.htm", "old");
  site.WriteFile("diary/1/feed.ics", "old");
  site.WriteFile("diary/1/2026_5858_5.appt", "kept");
  // This first write makes the page folder and removes the old pages, both of which change the
  // user's folder. The state to compare is therefore taken only after it.
  WriteOwnPage(UserFolder(), "/diary/1/", "day.htm", "first");
  EXPECT_FALSE(site.Exists("diary/1/week.htm"));
  EXPECT_FALSE(site.Exists("diary/1/feed.ics"));
  EXPECT_TRUE(site.Exists("diary/1/2026_5858_5.appt"));

  struct stat before {};
  ASSERT_EQ(stat(UserFolder().c_str(), &before), 0);
  // New files in p change the times of p, not those of its parent, so thirty more pages must leave
  // the user's folder untouched.
  for (int i = 0; i < 30; ++i) WriteOwnPage(UserFolder(), "/diary/1/", "day.htm", "again");
  struct stat after {};
  ASSERT_EQ(stat(UserFolder().c_str(), &after), 0);
  // What the folder's name index compares.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(PageFiles, CleanUpKeepsTheNewestAndTheYoungAndNeverMoreThanTheMost) {
  site.MakeFolder("diary/1/p");
  // One fixed time serves for naming the files and for the clean-up, so the ages do not shift
  // while the files are written.
  const Clock::time_point now = Clock::now();
  const auto minutes = [&](int ago) { return now - std::chrono::minutes(ago); };
  // The expected counts limit the constants: 15 old and 5 young pages can leave PagesKept files
  // only if it lies between 5 and 20, and 60 young pages all stay only if PagesMost is at least
  // 60.
  struct Case {
    const char* what;
    int old, young;  // pages older than the lifetime (an hour old), and a minute old
    size_t left;
  } cases[] = {
      {"old pages beyond the newest are removed", 30, 0, PagesKept},
      {"young pages all stay", 0, 60, 60},
      {"the young and none of the old once enough are newer", 10, PagesKept, PagesKept},
      {"old pages fill up to the newest kept", 15, 5, PagesKept},
      {"beyond the most, the oldest go whatever their age", 0, PagesMost + 7, PagesMost},
  };
  for (const Case& c : cases) {
    // Empties the folder, hidden file included, so that pages of the previous case do not count in
    // this one.
    for (const std::string& name : site.List("diary/1/p")) std::remove((site.Diary + "1/p/" + name).c_str());
    // The steps of a second, and of a millisecond below, keep the names apart. PageAt uses a fixed
    // number after the time, so equal times would write the same file twice.
    for (int i = 0; i < c.old; ++i) site.WriteFile("diary/1/p/" + PageAt(minutes(60) - std::chrono::seconds(i)), "x");
    for (int i = 0; i < c.young; ++i) site.WriteFile("diary/1/p/" + PageAt(minutes(1) - std::chrono::milliseconds(i)), "x");
    site.WriteFile("diary/1/p/.hidden.tmp", "not a page");
    RemoveOldPages(site.Diary + "1/p/", now);
    const auto left = site.List("diary/1/p");
    // The one more is .hidden.tmp, which is not a page: it neither counts towards the limits nor
    // is removed.
    EXPECT_EQ(left.size(), c.left + 1) << c.what;
    // What stays is the newest.
    if (c.young > 0 && c.young <= static_cast<int>(PagesMost)) {
      EXPECT_TRUE(site.Exists("diary/1/p/" + PageAt(minutes(1)))) << c.what;
    }
  }
}

// A page name is 24 hex digits, a dash, a name and ".htm". The refused names each break one part:
// no key, another ending, an empty name, a capital, a key of 23 digits, no dash, and a slash.
TEST(PageNames, OnlyKeyedPagesCount) {
  const std::string key = "0123456789abcdef01234567";
  EXPECT_EQ(PageNameOfFile(key + "-week.htm"), "week.htm");
  EXPECT_EQ(PageNameOfFile(key + "-diary2.htm"), "diary2.htm");
  for (const std::string& name : {std::string("week.htm"), key + "-week.ics", key + "-.htm", key + "-Week.htm",
                                 key.substr(1) + "-week.htm", key + "week.htm", key + "-a/b.htm"})
    EXPECT_EQ(PageNameOfFile(name), std::nullopt) << name;
}

TEST(MissingPages, LeadToTheCurrentViewOfTheirKind) {
  const std::string key = "0123456789abcdef01234567";
  // Week and day views take this full date. A month view has no day, so its case spells out year
  // and month itself.
  const std::string today = "&year=Current&month=Current&day=Current";
  struct Case {
    std::string path;
    std::optional<std::string> request;
  } cases[] = {
      {"/diary/5/p/" + key + "-week.htm", "view=Week" + today + "&userid=5"},
      {"/diary/5/p/" + key + "-day.htm?x=1", "view=Day" + today + "&userid=5"},
      {"/diary/12/p/" + key + "-month.htm", "view=Month&year=Current&month=Current&userid=12"},
      {"/diary/5/p/" + key + "-conflict.htm", "view=Main&userid=5"},
      {"/diary/5/p/" + key + "-diary2.htm", "view=Main&userid=5"},
      // Bookmarks of the pages an earlier version wrote into the user's folder.
      {"/diary/5/week.htm", "view=Week" + today + "&userid=5"},
      {"/diary/5/diary2.htm", "view=Main&userid=5"},
      // Not a page of a user's folder.
      {"/diary/style.css", std::nullopt},
      {"/diary/error001.htm", std::nullopt},
      {"/diary/-268435453/week.htm", std::nullopt},
      {"/diary/5/p/nokey-week.htm", std::nullopt},
      {"/diary/5/other/week.htm", std::nullopt},
      {"/diary/5/p%2Fx.htm", std::nullopt},
      {"/diary/5/x.htm", std::nullopt},
      {"/favicon.ico", std::nullopt},
  };
  // The user id comes from the folder number and a query after the path is ignored. Inside p a key
  // is required, directly in the user's folder it is not, and a negative folder number gives no
  // view.
  for (const Case& c : cases) EXPECT_EQ(MissingPageRequest(c.path), c.request) << c.path;
}

}  // namespace
