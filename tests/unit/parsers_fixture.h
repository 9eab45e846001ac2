// In-process set-up for the parser tests: a temporary site whose folders are the
// configured paths, user 1 identified, and request texts built from name/value pairs.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/calendar/Dates.h"
#include "support/FormPairs.h"
#include "support/Harness.h"

namespace parsers_test {

struct TodayDate {
  int32_t Year, Month, Day;
};

inline TodayDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

inline void ExpectDate(const TextDate& date, const std::string& year, const std::string& month, const std::string& day,
                       int32_t yearValue, int32_t monthValue, int32_t dayValue) {
  EXPECT_EQ(date.Year.Text, year);
  EXPECT_EQ(date.Month.Text, month);
  EXPECT_EQ(date.Day.Text, day);
  EXPECT_EQ(date.Year.Value, yearValue);
  EXPECT_EQ(date.Month.Value, monthValue);
  EXPECT_EQ(date.Day.Value, dayValue);
}

class ParserTest : public ::testing::Test {
 protected:
  AdminSite Site;
  SiteConfig site;

  void SetUp() override {
    site = ReadSiteConfig(Site.Ini);
    Site.AddUser(1, "Berg, Anna", "anna");
    Site.AddUser(2, "Alm, Per", "per");
    VavData = RequestRecord{};
    VavData.UserIdText = "1";
    VavData.UserId = 1;
    VavData.UserName = "Berg, Anna";
    VavData.FormMethod = "Post";
    ReturnDayViewData.reset();
    ReturnWeekViewData.reset();
    ResetAnswer();
    ForgetFileCache();
  }

  void TearDown() override {
    VavData = RequestRecord{};
    ReturnDayViewData.reset();
    ReturnWeekViewData.reset();
    ResetAnswer();
    ForgetFileCache();
  }

  void WritePreferences(const std::string& text) { Site.WriteFile("admin/1.ini", text); }

  // Runs a parser on the request text; the answer path, or "" when none was set.
  template <typename ParserFunction>
  std::string Run(ParserFunction parser, const std::string& text, bool expected) {
    std::string working = text;
    const bool result = parser(site, working);
    EXPECT_EQ(result, expected) << text;
    return HasAnswer() ? AnswerPath() : std::string();
  }
};

}  // namespace parsers_test
