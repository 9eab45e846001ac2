// Names of users and groups: what the tool accepts, and when two names are the same.
#include <gtest/gtest.h>

#include "admin/Names.h"

namespace {

// Checks the character test for names, the lookup of groups by name or id, the uniqueness tests
// for group and user names, and the quoting of strings for JSON. The character test runs a table
// of NameCase rows whose labels show up in failure messages. The lookups run on small hand-filled
// lists in which one entry is marked as removed. The last argument of the uniqueness tests is the
// number of the entry that may keep its own name.
struct NameCase {
  const char* Label;
  std::string Name;
  bool Accepted;
};

TEST(AdminNames, OnlyVisibleValidUtf8IsAccepted) {
  const std::vector<NameCase> cases = {
      {"plain", "Berg, Anna", true},
      {"accents", "Ångström, Zoë", true},
      {"cjk and astral", "山田 \xF0\x9F\x98\x80", true},
      {"no-break space", "Team\xC2\xA0North", true},
      {"tab", "Team\tNorth", false},
      {"delete", "Team\x7FNorth", false},
      {"C1 control", "Team\xC2\x85North", false},
      {"zero-width space", "Team\xE2\x80\x8BNorth", false},
      {"right-to-left override", "Team\xE2\x80\xAENorth", false},
      {"soft hyphen", "Team\xC2\xADNorth", false},
      {"byte order mark", "\xEF\xBB\xBFTeam", false},
      {"lone continuation byte", "Team\x80", false},
      {"cut sequence", "Team\xC3", false},
      {"overlong slash", "Team\xC0\xAF", false},
      {"surrogate", "Team\xED\xA0\x80", false},
      {"past U+10FFFF", "Team\xF4\x90\x80\x80", false},
      {"Latin-1 byte", "Zo\xEB", false},
  };
  for (const NameCase& c : cases) {
    if (c.Accepted) EXPECT_NO_THROW(CheckNameCharacters(c.Name, "name")) << c.Label;
    else EXPECT_THROW(CheckNameCharacters(c.Name, "name"), AdminError) << c.Label;
  }
}

TEST(AdminNames, GroupsAreFoundByNameOrId) {
  std::vector<GroupEntry> groups(3);
  // Numbers start at 1, so the 0 passed to CheckGroupNameFree below excludes none of these groups.
  for (int i = 0; i < 3; ++i) groups[static_cast<size_t>(i)].Number = i + 1;
  groups[0].Name = "Team North";
  groups[1].Name = "Team South";
  groups[1].Removed = true;
  groups[2].Name = "Team South";
  EXPECT_EQ(GroupIdFromText(groups, "team NORTH"), groups[0].Id());
  EXPECT_EQ(GroupIdFromText(groups, "Team South"), groups[2].Id());  // not the removed one
  // A removed group no longer answers to its name, but its id, written as decimal text, still
  // finds it.
  EXPECT_EQ(GroupIdFromText(groups, std::to_string(groups[1].Id())), groups[1].Id());
  EXPECT_EQ(GroupIdFromText(groups, "Team East"), std::nullopt);
  // groups[2] has Number 3, yet the text "3" does not find it: the lookup goes by Id(), which is a
  // different value.
  EXPECT_EQ(GroupIdFromText(groups, "3"), std::nullopt);  // a user id
  EXPECT_THROW(CheckGroupNameFree(groups, "TEAM north", 0), AdminError);
  EXPECT_NO_THROW(CheckGroupNameFree(groups, "Team North", 1));  // its own name
}

TEST(AdminNames, UserNamesAreUniqueWithoutRegardToCase) {
  std::vector<UserEntry> users(2);
  users[0] = {1, "Berg, Anna", "anna"};
  users[1] = {2, "Alm, Per", "per"};
  users[1].Removed = true;
  EXPECT_THROW(CheckUserNameFree(users, "BERG, anna", 0), AdminError);
  EXPECT_NO_THROW(CheckUserNameFree(users, "Berg, Anna", 1));
  EXPECT_NO_THROW(CheckUserNameFree(users, "Alm, Per", 0));  // a removed user's name is free
}

}  // namespace

#include "admin/ListJson.h"

namespace {

TEST(AdminListJson, StringsAreEscaped) {
  EXPECT_EQ(JsonString("Berg, Anna"), "\"Berg, Anna\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // Control bytes and 0x7F become four-digit escapes with lower-case hex digits. The non-ASCII
  // letter below passes through as its UTF-8 bytes.
  EXPECT_EQ(JsonString(std::string("x\x01y\x7F", 4)), "\"x\\u0001y\\u007f\"");
  EXPECT_EQ(JsonString("Zoë"), "\"Zoë\"");
}

}  // namespace
