#include <gtest/gtest.h>

#include "base/Errors.h"
#include "orvo/request/Params.h"

namespace {

struct tLookupCase {
  const char* Text;
  const char* Name;
  bool Found;
  const char* Value;
  const char* Remaining;
};

class GetParameterCases : public ::testing::TestWithParam<tLookupCase> {};

TEST_P(GetParameterCases, FindsValueAndCutsItOut) {
  const tLookupCase& c = GetParam();
  std::string working = c.Text;
  const tParameter p = GetParameter(c.Name, working);
  EXPECT_EQ(p.Found, c.Found) << c.Text;
  EXPECT_EQ(p.Value, c.Value) << c.Text;
  EXPECT_EQ(working, c.Remaining) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, GetParameterCases,
    ::testing::Values(
        tLookupCase{"a=1&A=2", "a", true, "1,2", "&"},
        tLookupCase{"userid=5&xuserid=7", "userid", true, "5", "&xuserid=7"},
        tLookupCase{"xuserid=7&userid=5", "userid", false, "", "xuserid=7&userid=5"},
        tLookupCase{"view&userid=5", "view", false, "", "view&userid=5"},
        tLookupCase{"VIEW=Day&year=1997", "view", true, "Day", "&year=1997"},
        tLookupCase{"day=5\xD7lot=3", "day", true, "5", "\xD7lot=3"},
        tLookupCase{"day=5\xD7lot=3", "\xD7lot", true, "3", "day=5"},
        tLookupCase{"\xD7lot=3", "\xD7lot", true, "3", ""},
        tLookupCase{"x=%41", "x", true, "A", ""},
        tLookupCase{"x=a+b", "x", true, "a b", ""},
        tLookupCase{"x=ab%4", "x", true, "ab", ""},
        tLookupCase{"x=%2B+", "x", true, "+ ", ""},
        tLookupCase{"x=a%0D%0Ab", "x", true, "a<BR>\r\nb", ""},
        tLookupCase{"x=a%0d%0ab", "x", true, "a\r\nb", ""},
        tLookupCase{"x=", "x", true, "", ""},
        tLookupCase{"", "x", false, "", ""}));

TEST(GetParameter, BadEscapeThrows) {
  std::string working = "entry=%ZZ";
  EXPECT_THROW(GetParameter("entry", working), DiaryError);
}

TEST(GetParameter, RepeatedOnlyCountsAfterSeparator) {
  // The second occurrence lies inside another name and ends the joining.
  std::string working = "u=1&u=2&xu=3&u=4";
  const tParameter p = GetParameter("u", working);
  EXPECT_EQ(p.Value, "1,2");
}

struct tIntegerCase {
  const char* Text;
  std::optional<int32_t> Value;
};

class TextToIntegerCases : public ::testing::TestWithParam<tIntegerCase> {};

TEST_P(TextToIntegerCases, Converts) {
  EXPECT_EQ(TextToInteger(GetParam().Text), GetParam().Value) << "'" << GetParam().Text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, TextToIntegerCases,
    ::testing::Values(tIntegerCase{"12", 12}, tIntegerCase{" 12", 12}, tIntegerCase{"+7", 7},
                      tIntegerCase{"-268435455", -268435455}, tIntegerCase{"$1F", 31}, tIntegerCase{"$1f", 31},
                      tIntegerCase{"$FFFFFFFF", -1}, tIntegerCase{"2147483647", 2147483647},
                      tIntegerCase{"-2147483648", INT32_MIN}, tIntegerCase{"2147483648", std::nullopt},
                      tIntegerCase{"$123456789", std::nullopt}, tIntegerCase{"12a", std::nullopt},
                      tIntegerCase{"1.5", std::nullopt}, tIntegerCase{"", std::nullopt},
                      tIntegerCase{"  ", std::nullopt}, tIntegerCase{"-", std::nullopt},
                      tIntegerCase{"$", std::nullopt}, tIntegerCase{"12 ", std::nullopt},
                      tIntegerCase{"99999999999999999999", std::nullopt}));

}  // namespace
