#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  for (const char* text : {"", "abc", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdeg",
                           "0123456789abcdef0123456789abcdef0", " 0123456789abcdef0123456789abcde"})
    EXPECT_FALSE(IsFormToken(text)) << text;
  EXPECT_TRUE(IsFormToken("0123456789abcdef0123456789abcdef"));
}

class RunOnce : public ::testing::Test {
 protected:
  std::string folder;
  int adds = 0;
  FileCache files;

  void SetUp() override {
    char name[] = "/tmp/formtokens.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = std::string(name) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // One sending of a form whose add ends on page.
  std::string Send(const std::string& token, const std::string& page = "/diary/1/week.htm") {
    return RunOncePerFormToken(files, folder, "/diary/1/", token, [&] {
             ++adds;
             return Answer(page);
           }).Path;
  }

  static std::string Token(int n) {
    std::string digits = std::to_string(n);
    return std::string(32 - digits.size(), 'a') + digits;
  }

  size_t RememberedLines() const {
    std::ifstream file(folder + "formtokens.txt");
    size_t lines = 0;
    for (std::string line; std::getline(file, line);) ++lines;
    return lines;
  }
};

TEST_F(RunOnce, ASecondSendingLeadsWhereTheFirstLed) {
  EXPECT_EQ(Send(Token(1), "/diary/1/conflict.htm"), "/diary/1/conflict.htm");
  EXPECT_EQ(Send(Token(1), "/diary/1/week.htm"), "/diary/1/conflict.htm");
  EXPECT_EQ(adds, 1);
  EXPECT_EQ(Send(Token(2)), "/diary/1/week.htm");
  EXPECT_EQ(adds, 2);
}

TEST_F(RunOnce, ErrorPagesLeaveTheTokenUnused) {
  for (const char* page : {"/diary/error008.htm", "/exception.html", "/diary/2/week.htm"}) Send(Token(1), page);
  EXPECT_EQ(adds, 3);
  EXPECT_EQ(RememberedLines(), 0u);
}

TEST_F(RunOnce, TheOldestTokensAreForgottenBeyondTheBound) {
  for (size_t n = 0; n <= RememberedFormTokens; ++n) Send(Token(static_cast<int>(n)));
  EXPECT_EQ(RememberedLines(), RememberedFormTokens);
  const int before = adds;
  Send(Token(static_cast<int>(RememberedFormTokens)));  // still remembered
  EXPECT_EQ(adds, before);
  Send(Token(0));  // forgotten
  EXPECT_EQ(adds, before + 1);
}

}  // namespace
