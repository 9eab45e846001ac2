// Password hashing and the web server's password file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "admin/AdminFiles.h"
#include "admin/Passwords.h"

namespace fs = std::filesystem;

namespace {

// Covers hashing and checking passwords, the rules for accepted ones, generated passwords, reading
// one from a stream, and editing the password file. The file test goes through a full cycle: it
// writes a file by hand, loads it, changes it in memory, saves it and compares the bytes on disk.
// TempFile makes a new private folder on each call and returns a path inside it where no file
// exists yet, so the test that asks for it must remove the parent folder, not just the file.
std::string TempFile() {
  std::string pattern = (fs::temp_directory_path() / "admin-pw-XXXXXX").string();
  // mkdtemp writes the folder's real name over the six X characters, so it needs the string's own
  // buffer and not a copy.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern + "/htpasswd";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(AdminPasswords, HashesAreSaltedSha512Crypt) {
  const std::string a = HashPassword("correct horse");
  const std::string b = HashPassword("correct horse");
  // rfind with position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(a.rfind("$6$", 0), 0u) << a;
  EXPECT_NE(a, b) << "two hashes of one password share their salt";
  EXPECT_EQ(a.find("correct"), std::string::npos);
  EXPECT_TRUE(CheckPassword("correct horse", a));
  EXPECT_TRUE(CheckPassword("correct horse", b));
  EXPECT_FALSE(CheckPassword("correct horsf", a));
  // An empty stored hash matches no password, so an account without one cannot be entered.
  EXPECT_FALSE(CheckPassword("correct horse", ""));
}

TEST(AdminPasswords, RefusedPasswords) {
  // Seven characters are too few and the eight below are enough. The length 10 is given so that
  // the string keeps its NUL byte, since a plain literal would end at "nul".
  for (const std::string& bad : {std::string(""), std::string("short"), std::string("1234567"),
                                 std::string("line\nbreak1"), std::string("nul\0inside", 10),
                                 std::string(600, 'x')})
    EXPECT_THROW(HashPassword(bad), AdminError) << "accepted \"" << bad << "\"";
  EXPECT_NO_THROW(ValidatePassword("12345678"));
}

TEST(AdminPasswords, GeneratedPasswordsDifferAndAvoidLookAlikes) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string p = GeneratePassword();
    EXPECT_EQ(p.size(), 14u);
    EXPECT_EQ(p.find_first_of("0O1lI"), std::string::npos) << p;
    EXPECT_EQ(p.find_first_not_of("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos);
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(AdminPasswords, ReadPasswordLineTakesOneLine) {
  std::istringstream two("first pass\r\nsecond\n");
  EXPECT_EQ(ReadPasswordLine(two), "first pass");
  std::istringstream none("");
  EXPECT_THROW(ReadPasswordLine(none), AdminError);
}

TEST(AdminPasswords, PasswordFileKeepsOtherLinesAndIsPrivate) {
  const std::string path = TempFile();
  // The unnamed stream is closed at the end of this statement, so the bytes are in the file before
  // Load reads them.
  std::ofstream(path) << "# kept\nalice:$6$a$x\nbob:$6$b$y\n";
  PasswordFile file(path);
  file.Load();
  EXPECT_TRUE(file.Has("alice"));
  EXPECT_FALSE(file.Has("Alice"));  // the web server compares user names exactly
  EXPECT_FALSE(file.Has("ali"));
  EXPECT_EQ(file.HashOf("bob"), "$6$b$y");
  file.Set("alice", "$6$c$z");
  file.Set("carol", "$6$d$w");
  EXPECT_TRUE(file.Remove("bob"));
  EXPECT_FALSE(file.Remove("bob"));
  EXPECT_TRUE(file.Rename("carol", "caro"));
  file.Save();
  // alice keeps her place with the new hash, and carol, added at the end, stays there under her
  // new name.
  EXPECT_EQ(Slurp(path), "# kept\nalice:$6$c$z\ncaro:$6$d$w\n");
  struct stat info{};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  fs::remove_all(fs::path(path).parent_path());
}
