// The administration files as diaryadmin writes them, and as orvo reads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/AdminFiles.h"
#include "orvo/pages/Lists.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"

namespace fs = std::filesystem;

namespace {

// Pins down the byte layout of the user, group and membership files and checks that they survive a
// save and a load. Each store test works in a temporary folder of its own: it saves through
// AdminStore, looks at the raw bytes with Slurp, then loads the files again. The last test hands
// the same folder to orvo's own look-up and list functions, so both programs must agree on the
// format.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "admin-files-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = pattern + "/";
  }
  ~TempFolder() {
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  std::string Path;
};

// Binary mode keeps the bytes exactly as stored, since the tests compare offsets and zero bytes.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// orvo's configuration of a site whose admin folder is admin.
SiteConfig UseAdminFolder(const std::string& admin) {
  SiteConfig site;
  site.AdminPath = admin;
  return site;
}

UserEntry User(int32_t id, const std::string& name, const std::string& logon, bool marked = false,
                bool hidden = false) {
  UserEntry u;
  u.Id = id;
  u.Name = name;
  u.Logon = logon;
  u.Marked = marked;
  u.Hidden = hidden;
  return u;
}

// Takes the plain number, such as 1; Id() adds the flag bits, which gives -268435455.
GroupEntry Group(int32_t number, const std::string& name, bool marked = false, bool hidden = false) {
  GroupEntry g;
  g.Number = number;
  g.Name = name;
  g.Marked = marked;
  g.Hidden = hidden;
  return g;
}

}  // namespace

// A record is a length byte and up to 50 bytes of name, a length byte at 51 and up to 52 bytes of
// logon, the id at 104 with its lowest byte first, then one byte for each flag from 108.
TEST(AdminRecords, UserRecordLayout) {
  const std::string r = EncodeUserRecord("Smith, Alice", "alice", 0x01020304, true, false, true);
  ASSERT_EQ(r.size(), 112u);
  EXPECT_EQ(r[0], 12);
  EXPECT_EQ(r.substr(1, 12), "Smith, Alice");
  EXPECT_EQ(r[51], 5);
  EXPECT_EQ(r.substr(52, 5), "alice");
  EXPECT_EQ(r.substr(104, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(r[108], 1);
  EXPECT_EQ(r[109], 0);
  EXPECT_EQ(r[110], 1);
  EXPECT_EQ(r[111], 0);
}

TEST(AdminRecords, LongTextsAreCutToTheirFields) {
  const std::string r = EncodeUserRecord(std::string(80, 'n'), std::string(80, 'l'), -1, false, true, false);
  ASSERT_EQ(r.size(), 112u);
  // The name fills bytes 1 to 50 and the logon bytes 52 to 103, so the length bytes must state the
  // cut lengths, not 80.
  EXPECT_EQ(static_cast<unsigned char>(r[0]), 50u);
  EXPECT_EQ(static_cast<unsigned char>(r[51]), 52u);
  // The logon may not run into the id.
  EXPECT_EQ(DecodeInt32(r, 104), -1);
  EXPECT_EQ(r[109], 1);
}

// The 64 bytes have no place for an id or flags: the number follows from the record's position,
// and the flags are kept in groups_alpha.data.
TEST(AdminRecords, GroupRecordHoldsTheNameOnly) {
  const std::string r = EncodeGroupRecord("Sales");
  ASSERT_EQ(r.size(), 64u);
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(r.substr(1, 5), "Sales");
  EXPECT_EQ(r.substr(6), std::string(58, '\0'));
}

// An id is a group's only if all four top bits are set; the low 28 bits are then the number.
// 0xF000002A gives 42, while 0x80000001 has one flag bit alone and gives 0, the answer for no
// group.
TEST(AdminRecords, GroupNumbersOfIds) {
  struct Case {
    int32_t Id;
    int32_t Number;
  } cases[] = {
      {static_cast<int32_t>(0xF0000001u), 1},
      {-268435455, 1},
      {static_cast<int32_t>(0xF000002Au), 42},
      {static_cast<int32_t>(0xFFFFFFFFu), 0x0FFFFFFF},
      {5, 0},                                   // a user
      {0, 0},                                   // nobody
      {static_cast<int32_t>(0x80000001u), 0},  // not all flag bits
  };
  for (const Case& c : cases) EXPECT_EQ(GroupNumberOf(c.Id), c.Number) << "id " << c.Id;
  EXPECT_EQ(Group(1, "x").Id(), -268435455);
}

// The order must be strict, as sorting needs: an entry is not less than itself, and names equal
// but for case are settled by the id.
TEST(AdminRecords, AlphaOrder) {
  struct Case {
    std::string A;
    int32_t IdA;
    std::string B;
    int32_t IdB;
    bool Less;
  } cases[] = {
      {"adams, Bo", 9, "Brown, Al", 1, true},   // case does not count
      {"Brown, Al", 1, "adams, Bo", 9, false},
      {"Berg", 3, "Berg, Jonas", 2, true},      // a prefix comes first
      {"Lund, Ola", 2, "LUND, OLA", 7, true},   // equal names: by id
      {"LUND, OLA", 7, "Lund, Ola", 2, false},
      {"Zed", 1, "Zed", 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlphaLess(c.A, c.IdA, c.B, c.IdB), c.Less) << c.A << " / " << c.B;
}

TEST(AdminStore, UsersRoundTripAndRecordNIsUserN) {
  TempFolder folder;
  AdminStore store(folder.Path);
  // A folder without users.data counts as a site without users, not as an error.
  EXPECT_TRUE(store.LoadUsers().empty());
  std::vector<UserEntry> users = {User(1, "Young, Zoe", "zoe"), User(2, "adams, Bo", "bo", true),
                                   User(3, "Lund, Ola", "ola", false, true)};
  // A removed user keeps the record, because dropping it would shift later users away from their
  // ids.
  users[2].Removed = true;
  store.SaveUsers(users);

  const std::string byId = Slurp(folder.Path + "users.data");
  ASSERT_EQ(byId.size(), 3 * 112u);
  // Record n starts at (n - 1) * 112, so the id of user 3 is read at 224 + 104 = 328.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(DecodeInt32(byId, (n - 1) * 112 + 104), n);
  const std::string alpha = Slurp(folder.Path + "users_alpha.data");
  ASSERT_EQ(alpha.size(), 3 * 112u);
  // The alpha file holds the same records sorted by name: adams (2), Lund (3), Young (1).
  EXPECT_EQ(DecodeInt32(alpha, 104), 2);
  EXPECT_EQ(DecodeInt32(alpha, 112 + 104), 3);
  EXPECT_EQ(DecodeInt32(alpha, 224 + 104), 1);

  const auto back = store.LoadUsers();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].Name, "adams, Bo");
  EXPECT_EQ(back[1].Logon, "bo");
  EXPECT_TRUE(back[1].Marked);
  EXPECT_TRUE(back[2].Hidden);
  EXPECT_TRUE(back[2].Removed);
  EXPECT_FALSE(back[0].Removed);
}

TEST(AdminStore, DamagedFilesAreRefusedNotCut) {
  TempFolder folder;
  AdminStore store(folder.Path);
  // Each file is one byte longer than a whole record: 112 + 1, 64 + 1 and 4 + 1. The temporary
  // stream closes at the end of its statement, so the bytes are on disk before the load.
  std::ofstream(folder.Path + "users.data", std::ios::binary) << std::string(113, '\0');
  EXPECT_THROW(store.LoadUsers(), AdminError);
  std::ofstream(folder.Path + "groups.data", std::ios::binary) << std::string(65, '\0');
  EXPECT_THROW(store.LoadGroups(), AdminError);
  std::ofstream(folder.Path + "7.data", std::ios::binary) << std::string(5, '\0');
  EXPECT_THROW(store.LoadMembership(7), AdminError);
}

TEST(AdminStore, GroupsKeepFlagsInTheirAlphaRecords) {
  TempFolder folder;
  AdminStore store(folder.Path);
  store.SaveGroups({Group(1, "Sales", true), Group(2, "admin", false, true)});
  const std::string byNumber = Slurp(folder.Path + "groups.data");
  ASSERT_EQ(byNumber.size(), 128u);
  EXPECT_EQ(byNumber.substr(0, 6), "\x05Sales");
  const std::string alpha = Slurp(folder.Path + "groups_alpha.data");
  ASSERT_EQ(alpha.size(), 224u);
  // Comparing bytes would put "Sales" first, as capitals sort before small letters; the alpha
  // order ignores case.
  EXPECT_EQ(DecodeInt32(alpha, 104), static_cast<int32_t>(0xF0000002u));  // "admin" first
  EXPECT_EQ(alpha[109], 1);
  EXPECT_EQ(DecodeInt32(alpha, 112 + 104), static_cast<int32_t>(0xF0000001u));
  EXPECT_EQ(alpha[112 + 108], 1);

  const auto back = store.LoadGroups();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Name, "Sales");
  EXPECT_TRUE(back[0].Marked);
  EXPECT_FALSE(back[0].Hidden);
  EXPECT_TRUE(back[1].Hidden);
}

TEST(AdminStore, MembershipFiles) {
  TempFolder folder;
  AdminStore store(folder.Path);
  const int32_t group = Group(1, "x").Id();
  store.SaveMembership(3, {group, 5});
  // The length 8 is given because the text contains zero bytes, which would otherwise end it.
  EXPECT_EQ(Slurp(folder.Path + "3.data"), std::string("\x01\x00\x00\xF0\x05\x00\x00\x00", 8));
  store.SaveMembership(group, {3});
  // The file name is the id as a signed decimal number, hence the minus sign for groups.
  EXPECT_TRUE(fs::exists(folder.Path + "-268435455.data"));
  EXPECT_EQ(store.LoadMembership(3), (std::vector<int32_t>{group, 5}));
  EXPECT_TRUE(store.LoadMembership(4).empty());
  // Other .data files of the folder are no membership files.
  store.SaveUsers({User(1, "A", "a")});
  // The group's id is negative and so comes before 3, although 3 was saved first.
  EXPECT_EQ(store.MembershipOwners(), (std::vector<int32_t>{group, 3}));
  // Saving an empty list deletes the file, which fits LoadMembership giving an empty list for a
  // missing one.
  store.SaveMembership(3, {});
  EXPECT_FALSE(fs::exists(folder.Path + "3.data"));
}

// What the diary itself makes of the files: logon look-up, names and option lists.
TEST(AdminStore, OrvoReadsWhatTheToolWrites) {
  TempFolder folder;
  AdminStore store(folder.Path);
  std::vector<UserEntry> users = {User(1, "Young, Zoe", "zoe"), User(2, "adams, Bo", "Bo", true),
                                   User(3, "Hidden, Hal", "hal", false, true)};
  store.SaveUsers(users);
  store.SaveGroups({Group(1, "Sales"), Group(2, "Board", true)});
  const SiteConfig site = UseAdminFolder(folder.Path);
  FileCache files;

  // The stored logon is "Bo": the look-up ignores case.
  EXPECT_EQ(FindUserByLogon(site, files, "BO"), 2);
  EXPECT_EQ(FindUserByLogon(site, files, "zoe"), 1);
  // A hidden user cannot be found by logon; 0 stands for nobody.
  EXPECT_EQ(FindUserByLogon(site, files, "hal"), 0);
  EXPECT_EQ(GetUserName(site, files, 2), "adams, Bo");
  EXPECT_EQ(GetGroupName(site, files, static_cast<int32_t>(0xF0000002u)), "Board");

  // Options follow the stored "Last, First" order but show the first name in front. Marked entries
  // get "(S)" and the hidden user is left out.
  EXPECT_EQ(BuildUserOptions(LoadDirectory(site, files), ListSelection{}),
            "<OPTION VALUE = \"2\">Bo adams (S)<OPTION VALUE = \"1\">Zoe Young");
  EXPECT_EQ(BuildGroupOptions(LoadDirectory(site, files), ListSelection{}),
            "<OPTION VALUE = \"-268435454\">Board (S)<OPTION VALUE = \"-268435455\">Sales");
}
