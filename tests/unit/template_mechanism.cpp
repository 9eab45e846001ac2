/*
 * Checks how placeholders in a template line are replaced and how values are escaped for the place
 * they go to. The rules passed to SubstituteLine are tried in their order in the list, and a value
 * put in by one is not searched by the next. The escaping tests put the same kinds of characters
 * through page text, attributes and URL arguments, where different ones may stay as they are.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "orvo/pages/Html.h"
#include "orvo/pages/Template.h"

namespace {

// The function runs once per occurrence, from left to right, which gives b1 and then b2.
TEST(SubstituteLine, ReplacesInPriorityOrderAndEveryOccurrence) {
  int calls = 0;
  const std::vector<PlaceholderStep> rules = {
      Placeholder("***B***", [&] { return "b" + std::to_string(++calls); }),
      Placeholder("***A***", [] { return std::string("a"); })};
  EXPECT_EQ(SubstituteLine("***A***-***B***-***B***", rules), "a-b1-b2");
}

TEST(SubstituteLine, UnknownNamesStay) {
  const std::vector<PlaceholderStep> rules = {Placeholder("***A***", [] { return std::string("x"); })};
  EXPECT_EQ(SubstituteLine("***OTHER*** ***A***", rules), "***OTHER*** x");
}

// The first rule inserts text that looks like the second rule's name. It must stay, or a value
// could pull in other values; the 7 replaces just the name that stood in the line.
TEST(SubstituteLine, InsertedValuesAreNotSearched) {
  const std::vector<PlaceholderStep> rules = {
      Placeholder("***TEXT***", [] { return std::string("***USER_ID***"); }),
      Placeholder("***USER_ID***", [] { return std::string("7"); })};
  EXPECT_EQ(SubstituteLine("***TEXT*** ***USER_ID***", rules), "***USER_ID*** 7");
}

// The callback runs for 1 and then 2, although DAY2 stands first in the line; the values still
// land at their own places.
TEST(SubstituteLine, NumberedFamilyReplacesLowestFirst) {
  std::string order;
  const std::vector<PlaceholderStep> rules = {NumberedPlaceholders("***DAY", "***", [&](int n) {
    order += std::to_string(n);
    return std::to_string(n);
  })};
  EXPECT_EQ(SubstituteLine("***DAY2*** ***DAY1***", rules), "2 1");
  EXPECT_EQ(order, "12");
}

TEST(SubstituteLine, EmptyValueEmptiesTheLine) {
  const std::vector<PlaceholderStep> rules = {Placeholder("***X***", [] { return std::string(); })};
  EXPECT_EQ(SubstituteLine("***X***", rules), "");
}

TEST(SubstituteLine, FindsNamesThatShareOrAdjoinAsterisks) {
  const std::vector<PlaceholderStep> rules = {Placeholder("***A***", [] { return std::string("a"); }),
                                           Placeholder("***B***", [] { return std::string("b"); })};
  const struct {
    const char* Line;
    const char* Expected;
  } cases[] = {
      {"***A******B***", "ab"},       {"****A***", "*a"},          {"***A****", "a*"},
      {"***A***B***", "aB***"},       {"***B***A***", "***Ba"},    {"** ***A*** *", "** a *"},
      {"******", "******"},           {"***A***A***", "aA***"},    {"x***C***y***A***", "x***C***ya"},
  };
  // In ***A***B*** the A match uses up the shared asterisks, so B*** stays. In ***B***A*** the A
  // rule again goes first and leaves ***B.
  for (const auto& c : cases) EXPECT_EQ(SubstituteLine(c.Line, rules), c.Expected) << c.Line;
}

// Removing ***A*** joins ***X and Y*** into ***XY***, which the second rule then finds.
TEST(SubstituteLine, SidesJoinedByAnEmptyValueAreSearchedAgain) {
  const std::vector<PlaceholderStep> rules = {Placeholder("***A***", [] { return std::string(); }),
                                           Placeholder("***XY***", [] { return std::string("z"); })};
  EXPECT_EQ(SubstituteLine("***X***A***Y***", rules), "z");
}

TEST(SubstituteLine, RefusesNamesOutsideTheTripleAsteriskForm) {
  for (const char* name : {"A", "***A", "***A*B***", "******"}) {
    const std::vector<PlaceholderStep> rules = {Placeholder(name, [] { return std::string("x"); })};
    // The exception comes from SubstituteLine, not from building the rule, and even for names that
    // the line does not contain.
    EXPECT_THROW(SubstituteLine("***A***", rules), DiaryError) << name;
  }
}

// The uppercase <BR> is kept and <br> is escaped. An entity already present is escaped again, so
// text must pass through here once.
TEST(PageText, EscapesMarkupAndAmpersandsButKeepsLineBreaks) {
  EXPECT_EQ(PageText("a<b>\"c\"&d<BR>\r\ne<br>'f'&lt;"),
            "a&lt;b&gt;&quot;c&quot;&amp;d<BR>\r\ne&lt;br&gt;&#39;f&#39;&amp;lt;");
  EXPECT_EQ(PageText("<script>alert(1)</script>"), "&lt;script&gt;alert(1)&lt;/script&gt;");
}

// The same value escaped as page text and as an attribute: only the line-break mark differs.
TEST(HtmlAttribute, EscapesEveryMarkupCharacterIncludingTheLineBreakMark) {
  const struct {
    const char* Value;
    const char* Text;
    const char* Attribute;
  } cases[] = {
      {"a<BR>b", "a<BR>b", "a&lt;BR&gt;b"},
      {"\"><BR><script>", "&quot;&gt;<BR>&lt;script&gt;", "&quot;&gt;&lt;BR&gt;&lt;script&gt;"},
      {"day=1&month=March's", "day=1&amp;month=March&#39;s", "day=1&amp;month=March&#39;s"},
      {"<br>", "&lt;br&gt;", "&lt;br&gt;"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageText(c.Value), c.Text) << c.Value;
    EXPECT_EQ(HtmlAttribute(c.Value), c.Attribute) << c.Value;
  }
}

// A space becomes %20 and a plus sign %2B, and a letter outside ASCII is encoded byte by byte.
TEST(UrlArgument, EncodesAllButUnreservedCharactersAndCommas) {
  const struct {
    const char* Value;
    const char* Argument;
  } cases[] = {
      {"7,12,-268435455", "7,12,-268435455"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"\"><BR>'", "%22%3E%3CBR%3E%27"},
      {"$1F%+", "%241F%25%2B"},
      {"\xC3\xBC~._", "%C3%BC~._"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlArgument(c.Value), c.Argument) << c.Value;
}

}  // namespace
