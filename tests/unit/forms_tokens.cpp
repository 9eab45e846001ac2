/*
 * Checks that a form token is issued, stored as a digest, and accepted for one submission within
 * its lifetime. Each test of the Tokens fixture works in its own temporary folder, where
 * IssueFormToken writes formtokens.txt. Send passes a counted action through RunWithFormToken, so
 * runs shows whether the action took place or was refused or recognised as a repeat. Times are
 * passed in as plain seconds, which lets expiry be tested without waiting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "orvo/entries/FormTokens.h"
#include "orvo/store/FileOps.h"

namespace {

TEST(FormToken, NewTokensAreWellFormedAndDiffer) {
  const std::string first = NewFormToken();
  EXPECT_TRUE(IsFormToken(first)) << first;
  EXPECT_NE(first, NewFormToken());
}

TEST(FormToken, OnlyThirtyTwoLowercaseHexDigitsAreTokens) {
  // One fault at a time: empty, 31 digits, 33 digits, uppercase letters, and a "g" in a text of
  // the right length.
  for (const std::string text : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdefa",
                                 "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdeg"})
    EXPECT_FALSE(IsFormToken(text)) << text;
  EXPECT_TRUE(IsFormToken("0123456789abcdef0123456789abcdef"));
}

class Tokens : public ::testing::Test {
 protected:
  std::string folder;
  int runs = 0;
  FileCache files;
  const int64_t now = 1'800'000'000;

  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/formtokens.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    // The slash is needed because file names are appended directly to folder.
    folder = std::string(name) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // One sending of a form whose action ends on page.
  TokenRun Send(const std::string& token, const std::string& content, int64_t at,
                const std::string& page = "/diary/1/week.htm", bool repeatable = false) {
    // The digest of content stands for what the form sent, so equal content means the same
    // submission. The third argument is the address prefix of a successful end: an action that
    // ends on a page elsewhere leaves the token unused.
    return RunWithFormToken(files, folder, "/diary/1/", {token, FormTokenDigest(content), repeatable}, at,
                            [&](TokenUse& use) {
                              ++runs;
                              // EntryView and ClashNotes are what the run leaves behind; later
                              // tests read them back through First and ClashNotesRecorded.
                              use.EntryView = "view=Day&day=" + content;
                              use.ClashNotes = "7-9";
                              return Answer(page);
                            });
  }

  // Reads the file itself, past the FileCache, to see what really reached the disk.
  std::string TokenFileText() const {
    std::ifstream file(folder + "formtokens.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(Tokens, OnlyTheTokensDigestIsStored) {
  const std::string token = IssueFormToken(files, folder, now);
  const std::string text = TokenFileText();
  EXPECT_EQ(text.find(token), std::string::npos) << text;
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the digest and a space.
  EXPECT_EQ(text.rfind(FormTokenDigest(token) + " ", 0), 0u) << text;
}

TEST_F(Tokens, MissingUnknownAndExpiredTokensAreRefusedWithoutRunning) {
  const std::string token = IssueFormToken(files, folder, now);
  // Only an empty token counts as missing; a malformed one is treated like one that was never
  // issued. The last case lies one second past the lifetime.
  struct Case {
    std::string Token;
    int64_t At;
    TokenRefusal Refusal;
  } cases[] = {{"", now, TokenRefusal::Missing},
               {NewFormToken(), now, TokenRefusal::NotIssued},
               {"not a token", now, TokenRefusal::NotIssued},
               {token, now + FormTokenLifetimeSeconds + 1, TokenRefusal::Expired}};
  for (const Case& c : cases) {
    const TokenRun run = Send(c.Token, "a", c.At);
    EXPECT_EQ(run.Result, TokenRun::Outcome::Refused) << c.Token;
    EXPECT_EQ(run.Refusal, c.Refusal) << c.Token;
    EXPECT_EQ(CheckFormToken(folder, c.Token, c.At), c.Refusal) << c.Token;
  }
  EXPECT_EQ(runs, 0);
  // The lifetime includes its last second. This also shows that the refused attempt above did not
  // use the token up.
  EXPECT_EQ(CheckFormToken(folder, token, now + FormTokenLifetimeSeconds), std::nullopt);
}

TEST_F(Tokens, ATokenCarriesOneSubmission) {
  const std::string token = IssueFormToken(files, folder, now);
  EXPECT_EQ(Send(token, "first", now).Result, TokenRun::Outcome::Ran);
  // Same token and content: the action is not run again, and the answer names the page where the
  // first run ended. With other content, the caller gets the first run's entry view instead, so
  // runs stays 1.
  const TokenRun again = Send(token, "first", now + 5);
  EXPECT_EQ(again.Result, TokenRun::Outcome::Repeated);
  EXPECT_EQ(again.First.Location, "/diary/1/week.htm");
  const TokenRun other = Send(token, "second", now + 9);
  EXPECT_EQ(other.Result, TokenRun::Outcome::UsedByOther);
  EXPECT_EQ(other.First.EntryView, "view=Day&day=first");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ClashNotesRecorded(folder, "7-9"));
  EXPECT_FALSE(ClashNotesRecorded(folder, "7-8"));
}

TEST_F(Tokens, ErrorPagesLeaveTheTokenUnused) {
  const std::string token = IssueFormToken(files, folder, now);
  // Each page also serves as the content. The contents therefore differ, and had one of these runs
  // used up the token, the next would end as UsedByOther. Three such runs and the saved one make
  // 4.
  for (const char* page : {"/diary/error008.htm", "/exception.html", "/diary/2/week.htm"})
    EXPECT_EQ(Send(token, page, now, page).Result, TokenRun::Outcome::Ran);
  EXPECT_EQ(Send(token, "saved", now).Result, TokenRun::Outcome::Ran);
  EXPECT_EQ(runs, 4);
  EXPECT_FALSE(ClashNotesRecorded(folder, "7-8"));
}

TEST_F(Tokens, RepeatableTokensRunEachTime) {
  const std::string token = IssueFormToken(files, folder, now);
  // The contents "a" and "b" differ, so without the repeatable flag the second sending would count
  // as UsedByOther.
  EXPECT_EQ(Send(token, "a", now, "/diary/1/diary2.htm", true).Result, TokenRun::Outcome::Ran);
  EXPECT_EQ(Send(token, "b", now, "/diary/1/diary2.htm", true).Result, TokenRun::Outcome::Ran);
  EXPECT_EQ(runs, 2);
}

TEST_F(Tokens, OldLinesAreForgottenAndTheFileIsBounded) {
  const std::string old = IssueFormToken(files, folder, now);
  const int64_t later = now + FormTokenKeptSeconds + 1;
  // Five more than the limit are issued, and exactly the limit must remain. The old token is then
  // reported as not issued rather than expired, because its line is gone.
  for (size_t n = 0; n < RememberedFormTokens + 5; ++n) IssueFormToken(files, folder, later);
  const std::string text = TokenFileText();
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), RememberedFormTokens);
  EXPECT_EQ(CheckFormToken(folder, old, later), TokenRefusal::NotIssued);
}

}  // namespace
