/*
 * Checks the two steps that turn request text into values. GetParameter finds a name, decodes its
 * value and cuts the pair out of the working text, so later lookups see only what remains.
 * TextToInteger converts a whole text to a 32-bit number or gives nullopt.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "orvo/request/Params.h"

namespace {

// Remaining is the working text after the call; when nothing is found it must equal Text.
struct LookupCase {
  const char* Text;
  const char* Name;
  bool Found;
  const char* Value;
  const char* Remaining;
};

class GetParameterCases : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GetParameterCases, FindsValueAndCutsItOut) {
  const LookupCase& c = GetParam();
  std::string working = c.Text;
  const Parameter p = GetParameter(c.Name, working);
  EXPECT_EQ(p.Found, c.Found) << c.Text;
  EXPECT_EQ(p.Value, c.Value) << c.Text;
  EXPECT_EQ(working, c.Remaining) << c.Text;
}

// Names ignore case and repeats are joined: "a=1&A=2" gives "1,2" and leaves only the separator. A
// name inside a longer one ends the search, so userid is not found after xuserid. The byte D7h
// ends a value just as & does. An escape cut short at the end of the text is dropped, and %0D%0A
// gains a <BR> only when written in capitals.
INSTANTIATE_TEST_SUITE_P(
    Lookups, GetParameterCases,
    ::testing::Values(
        LookupCase{"a=1&A=2", "a", true, "1,2", "&"},
        LookupCase{"userid=5&xuserid=7", "userid", true, "5", "&xuserid=7"},
        LookupCase{"xuserid=7&userid=5", "userid", false, "", "xuserid=7&userid=5"},
        LookupCase{"view&userid=5", "view", false, "", "view&userid=5"},
        LookupCase{"VIEW=Day&year=1997", "view", true, "Day", "&year=1997"},
        LookupCase{"day=5\xD7lot=3", "day", true, "5", "\xD7lot=3"},
        LookupCase{"day=5\xD7lot=3", "\xD7lot", true, "3", "day=5"},
        LookupCase{"\xD7lot=3", "\xD7lot", true, "3", ""},
        LookupCase{"x=%41", "x", true, "A", ""},
        LookupCase{"x=a+b", "x", true, "a b", ""},
        LookupCase{"x=ab%4", "x", true, "ab", ""},
        LookupCase{"x=%2B+", "x", true, "+ ", ""},
        LookupCase{"x=a%0D%0Ab", "x", true, "a<BR>\r\nb", ""},
        LookupCase{"x=a%0d%0ab", "x", true, "a\r\nb", ""},
        LookupCase{"x=", "x", true, "", ""},
        LookupCase{"", "x", false, "", ""}));

TEST(GetParameter, BadEscapeThrows) {
  // A complete escape with digits that are not hexadecimal throws, unlike the cut-off "%4" in the
  // table above.
  std::string working = "entry=%ZZ";
  EXPECT_THROW(GetParameter("entry", working), MalformedRequest);
}

TEST(GetParameter, RepeatedOnlyCountsAfterSeparator) {
  // The second occurrence lies inside another name and ends the joining.
  std::string working = "u=1&u=2&xu=3&u=4";
  const Parameter p = GetParameter("u", working);
  EXPECT_EQ(p.Value, "1,2");
}

struct IntegerCase {
  const char* Text;
  std::optional<int32_t> Value;
};

class TextToIntegerCases : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(TextToIntegerCases, Converts) {
  EXPECT_EQ(TextToInteger(GetParam().Text), GetParam().Value) << "'" << GetParam().Text << "'";
}

// A leading $ means hexadecimal and fills the 32 bits as a pattern, so $FFFFFFFF is -1, while nine
// digits are too many. Decimal values out of range give nullopt instead of wrapping: 2147483647
// converts and 2147483648 does not. Spaces are allowed before the number but not after it.
INSTANTIATE_TEST_SUITE_P(
    Conversions, TextToIntegerCases,
    ::testing::Values(IntegerCase{"12", 12}, IntegerCase{" 12", 12}, IntegerCase{"+7", 7},
                      IntegerCase{"-268435455", -268435455}, IntegerCase{"$1F", 31}, IntegerCase{"$1f", 31},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"$123456789", std::nullopt}, IntegerCase{"12a", std::nullopt},
                      IntegerCase{"1.5", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"  ", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"12 ", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt}));

}  // namespace
