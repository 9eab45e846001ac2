// In-process set-up for the parser tests: a temporary site whose folders are the
// configured paths, user 1 asking, a fixed today, and request texts built from
// name/value pairs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orvo/request/Parsed.h"
#include "orvo/store/FileOps.h"
#include "orvo/calendar/Dates.h"
#include "orvo/store/SiteConfig.h"
#include "support/FormPairs.h"
#include "support/Harness.h"

namespace parsers_test {

// A date the request named: the texts a page writes back, and its numbers.
inline void ExpectDate(const SentDate& date, const std::string& year, const std::string& month, const std::string& day,
                       int32_t yearValue, int32_t monthValue, int32_t dayValue) {
  EXPECT_EQ(date.YearText, year);
  EXPECT_EQ(MonthText(date.Value), month);
  EXPECT_EQ(date.DayText, day);
  EXPECT_EQ(date.Value, (Date{yearValue, monthValue, dayValue}));
}

// A computed date, printed in standard form.
inline void ExpectDate(const Date& date, const std::string& year, const std::string& month, const std::string& day,
                       int32_t yearValue, int32_t monthValue, int32_t dayValue) {
  ExpectDate(Sent(date), year, month, day, yearValue, monthValue, dayValue);
}

// The refusal's error page, or "" when the parser gave its request.
template <typename Request>
std::string RefusalOf(const Parsed<Request>& parsed) {
  const Refusal* refusal = std::get_if<Refusal>(&parsed);
  return refusal ? refusal->Page : std::string();
}
inline std::string RefusalOf(const std::string& page) { return page; }

// A parser seen only for its refusal, so that parsers of different requests share a table.
template <auto Parser>
std::string RefusalPage(const ParseInput& in, std::string& workingText) {
  return RefusalOf(Parser(in, workingText));
}

class ParserTest : public ::testing::Test {
 protected:
  AdminSite Site;
  SiteConfig site;
  FileCache files;
  Viewer asker{"1", 1, "Berg, Anna", "Post"};
  Date today{2026, 2, 17};
  RequestKind kind = RequestKind::None;
  std::string requestText;

  void SetUp() override {
    site = ReadSiteConfig(Site.Ini);
    Site.AddUser(1, "Berg, Anna", "anna");
    Site.AddUser(2, "Alm, Per", "per");
  }

  void WritePreferences(const std::string& text) { Site.WriteFile("admin/1.ini", text); }

  template <typename ParserFunction>
  auto Parse(ParserFunction parser, const std::string& text) {
    requestText = text;
    std::string working = text;
    return parser(ParseInput{site, asker, today, kind, requestText}, working);
  }

  // Runs a parser on the request text: the refusal's page, or "" when it gave its request.
  template <typename ParserFunction>
  std::string Run(ParserFunction parser, const std::string& text, bool expected) {
    const std::string page = RefusalOf(Parse(parser, text));
    EXPECT_EQ(page.empty(), expected) << text;
    return page;
  }

  // The request a parser gives for the text; a refusal fails the test.
  template <typename Request>
  Request Accepted(Parsed<Request> (*parser)(const ParseInput&, std::string&), const std::string& text) {
    Parsed<Request> parsed = Parse(parser, text);
    EXPECT_EQ(RefusalOf(parsed), "") << text;
    return std::holds_alternative<Request>(parsed) ? std::get<Request>(std::move(parsed)) : Request{};
  }
};

}  // namespace parsers_test
