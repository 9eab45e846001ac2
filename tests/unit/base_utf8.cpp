/*
 * Checks that well-formed UTF-8 passes unchanged and that bad bytes are replaced. Each sample goes
 * through both the search for the first bad byte and the repair.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Utf8.h"

namespace {

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string R = "\xEF\xBF\xBD";

TEST(Utf8, WellFormedTextIsKept) {
  for (const std::string text : {"", "plain", "K\xC3\xA4se", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}) {
    // The text's size means that nothing malformed was found.
    EXPECT_EQ(FirstMalformedUtf8(text), text.size()) << text;
    EXPECT_EQ(WellFormedUtf8(text), text);
  }
}

// An overlong or out-of-range sequence yields one replacement per byte: E0 80 AF gives three.
TEST(Utf8, NulAndMalformedBytesBecomeReplacementCharacters) {
  struct Case {
    std::string Text, Shown;
    size_t First;
  } cases[] = {
      {std::string("a\0b", 3), "a" + R + "b", 1},
      {"a\xFF" "b", "a" + R + "b", 1},
      {"\xC3", R, 0},                                  // cut short at the end
      {"\xC3(", R + "(", 0},                           // a continuation byte missing
      {"\xC0\xAF", R + R, 0},                          // overlong "/"
      {"\xE0\x80\xAF", R + R + R, 0},                  // overlong, three bytes
      {"\xED\xA0\x80", R + R + R, 0},                  // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R, 0},          // past U+10FFFF
      {"ok\x80", "ok" + R, 2},                         // a lone continuation byte
      {"\xE9t\xE9", R + "t" + R, 0},                   // Latin-1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstMalformedUtf8(c.Text), c.First);
    EXPECT_EQ(WellFormedUtf8(c.Text), c.Shown);
  }
}

}  // namespace
