// The base layer: atomic replacement, whole-file reading, owned descriptors, ASCII case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/UniqueFd.h"

namespace fs = std::filesystem;

namespace {

// Each object makes a folder of its own and removes it with all its contents, so cases run against
// an empty place. Path ends with a slash, so tests append a bare file name to it.
struct TempFolder {
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "base-files-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in the string's own buffer, so
    // pattern holds the real name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = pattern + "/";
  }
  ~TempFolder() {
    // The overload with an error code does not throw for file system errors, which would end the
    // process if it happened in a destructor during unwinding.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  std::string Path;
};

// Counts direct entries only, a link as one, and does not descend. A temporary file left beside
// the target therefore shows as one entry too many.
size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(BaseFiles, ReplaceFileLeavesOnlyTheTargetWithTheMeantMode) {
  // A synced file is written before it has a name where the file system allows that,
  // an unsynced one by name: both must end alike.
  struct Case {
    const char* name;
    ReplaceOptions options;
    mode_t umask;
    mode_t expectedMode;
  };
  // An exact mode must win over the umask: 0666 stays 0666 under 077, which would otherwise cut it
  // to 0600. Without one the umask decides: 022 gives 0644 and 027 gives 0640.
  const Case cases[] = {
      {"synced, exact 0640", {.Sync = Durability::Synced, .ExactMode = 0640}, 022, 0640},
      {"unsynced, exact 0600", {.Sync = Durability::Unsynced, .ExactMode = 0600}, 022, 0600},
      {"synced, exact 0666 under umask 077", {.Sync = Durability::Synced, .ExactMode = 0666}, 077, 0666},
      {"synced, umask 022", {}, 022, 0644},
      {"synced, umask 027", {}, 027, 0640},
      {"unsynced, umask 027", {.Sync = Durability::Unsynced, .ExactMode = std::nullopt}, 027, 0640},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Path + "f";
    // The umask belongs to the whole process, so it is put back before the checks: a failing
    // ASSERT_EQ returns from the test at once and would leave later tests with the wrong mask.
    const mode_t before = umask(c.umask);
    ReplaceFile(target, "one", c.options);
    // The first call creates the file and this one replaces an existing one, so both paths must
    // end with the same mode.
    ReplaceFile(target, "two", c.options);
    umask(before);
    EXPECT_EQ(ReadWholeFile(target), std::optional<std::string>("two")) << c.name;
    EXPECT_EQ(EntriesIn(folder.Path), 1u) << c.name;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, c.expectedMode) << c.name;
  }
}

TEST(BaseFiles, FailuresNameTheFileAndLeaveNothingBehind) {
  TempFolder folder;
  try {
    ReplaceFile(folder.Path + "missing/f", "x");
    FAIL() << "replaced a file in a missing folder";
  } catch (const DiaryError& error) {
    EXPECT_NE(std::string(error.what()).find(folder.Path + "missing/"), std::string::npos) << error.what();
  }
  fs::create_directory(folder.Path + "sub");
  EXPECT_THROW(ReplaceFile(folder.Path + "sub", "x"), DiaryError);  // a folder is never replaced
  EXPECT_TRUE(fs::is_directory(folder.Path + "sub"));
  // The one entry is "sub" itself: neither failed call left a temporary file in the folder.
  EXPECT_EQ(EntriesIn(folder.Path), 1u);
}

TEST(BaseFiles, ReadWholeFileTellsMissingFromUnreadable) {
  TempFolder folder;
  EXPECT_EQ(ReadWholeFile(folder.Path + "none"), std::nullopt);
  // The length is given because the text holds a NUL; built from the bare literal, the string
  // would end after "a".
  std::ofstream(folder.Path + "bytes", std::ios::binary) << std::string("a\0b\r\n", 5);
  EXPECT_EQ(ReadWholeFile(folder.Path + "bytes"), std::optional<std::string>(std::string("a\0b\r\n", 5)));
  EXPECT_THROW(ReadWholeFile(folder.Path), DiaryError);  // a folder reads as an error
}

// A link in the file's own place is never followed, whether it leads to a file or nowhere;
// a link in a folder above it is the administrator's choice and is followed.
TEST(BaseFiles, ReadWholeFileNeverFollowsALinkInTheFilesPlace) {
  TempFolder folder;
  std::ofstream(folder.Path + "secret") << "secret";
  fs::create_symlink(folder.Path + "secret", folder.Path + "link");
  fs::create_symlink(folder.Path + "nowhere", folder.Path + "dangling");
  for (const std::string name : {"link", "dangling"}) {
    const std::string path = folder.Path + name;
    try {
      ReadWholeFile(path);
      // ADD_FAILURE notes the error and goes on, where FAIL would return and skip the second link.
      ADD_FAILURE() << name << " was read";
    } catch (const DiaryError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open " + path + ": it is a symbolic link, which is not followed");
    }
    EXPECT_EQ(ReadWholeFile(path, AtLink::ReadAsAbsent), std::nullopt) << name;
  }
  EXPECT_EQ(ReadWholeFile(folder.Path + "link", AtLink::Follow), std::optional<std::string>("secret"));
  // Following a dangling link ends at a missing file, which counts as absent and not as an error.
  EXPECT_EQ(ReadWholeFile(folder.Path + "dangling", AtLink::Follow), std::nullopt);
  fs::create_directory(folder.Path + "real");
  std::ofstream(folder.Path + "real/f") << "f";
  fs::create_directory_symlink(folder.Path + "real", folder.Path + "linked");
  EXPECT_EQ(ReadWholeFile(folder.Path + "linked/f"), std::optional<std::string>("f"));
  EXPECT_FALSE(fs::exists(folder.Path + "nowhere"));
}

// lstat looks at the link itself, so a link and its target give different numbers. A missing path
// gives 0.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A page (unsynced) that already holds exactly the new bytes, as our own file with the mode a
// new one gets, stays the same file; in every other case the file is replaced.
TEST(BaseFiles, AnUnchangedPageIsLeftAndAnythingElseReplaced) {
  const ReplaceOptions page{.Sync = Durability::Unsynced, .ExactMode = std::nullopt};
  struct Case {
    const char* name;
    // Runs between the two writes and changes the file the second write will find.
    std::function<void(const std::string& target)> before;
    ReplaceOptions options;
    const char* bytes;
    // True when the second write must keep the same inode.
    bool left;
  };
  const auto plain = [](const std::string&) {};
  const Case cases[] = {
      {"same bytes", plain, page, "page", true},
      {"other bytes of the same length", plain, page, "pago", false},
      {"other length", plain, page, "pages", false},
      {"same bytes, synced", plain, {}, "page", false},
      {"same bytes, other mode", [](const std::string& target) { chmod(target.c_str(), 0600); }, page, "page", false},
      {"same bytes behind a link",
       [](const std::string& target) {
         // Read through the link, the bytes still equal "page", so this case shows that equal
         // content alone is not enough to leave the target as it is.
         fs::rename(target, target + ".real");
         fs::create_symlink(target + ".real", target);
       },
       page, "page", false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Path + "f";
    ReplaceFile(target, "page", page);
    c.before(target);
    // Taken after the change, because the link case puts a new inode at the target's path.
    const ino_t before = InodeOf(target);
    ReplaceFile(target, c.bytes, c.options);
    EXPECT_EQ(InodeOf(target) == before, c.left) << c.name;
    EXPECT_FALSE(fs::is_symlink(target)) << c.name;
    EXPECT_EQ(ReadWholeFile(target), std::optional<std::string>(c.bytes)) << c.name;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0) << c.name;
    // The umask can be read only by setting it, so the first call fetches it and the second puts
    // it back.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask) << c.name;
  }
}

// The replacement renames over the link itself: its target keeps its bytes.
TEST(BaseFiles, ReplaceFileReplacesALinkAndNotItsTarget) {
  TempFolder folder;
  std::ofstream(folder.Path + "outside") << "outside";
  fs::create_symlink(folder.Path + "outside", folder.Path + "f");
  ReplaceFile(folder.Path + "f", "new");
  EXPECT_FALSE(fs::is_symlink(folder.Path + "f"));
  EXPECT_EQ(ReadWholeFile(folder.Path + "f"), std::optional<std::string>("new"));
  EXPECT_EQ(ReadWholeFile(folder.Path + "outside"), std::optional<std::string>("outside"));
  // The two entries are "f" and "outside"; a temporary file would make three.
  EXPECT_EQ(EntriesIn(folder.Path), 2u);
}

TEST(BaseFiles, UniqueFdClosesOnceWhenItGoesOrMoves) {
  TempFolder folder;
  const int raw = open(folder.Path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(raw, 0);
  {
    UniqueFd first(raw);
    // After the move first holds no descriptor, so when both objects are destroyed raw is closed
    // once, by second.
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(second.Get(), raw);
    // F_GETFD succeeds on an open descriptor and gives -1 on a closed one, which makes it a test
    // for being open. Nothing may open a file between the closing and the later check, since the
    // system could hand out the same number again.
    EXPECT_NE(fcntl(raw, F_GETFD), -1);
  }
  EXPECT_EQ(fcntl(raw, F_GETFD), -1);  // closed by the owner that went
}

TEST(BaseAscii, CaseFoldsAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // The "_" row fixes the direction of folding: "_" is 0x5F, above "A" (0x41) but below "a"
  // (0x61), so the result 1 needs letters folded to upper case. Bytes 0xE4 and 0xC4 are not ASCII
  // and compare by value.
  const Case cases[] = {
      {"Paths", "pATHS", 0},  {"abc", "abd", -1}, {"ab", "abc", -1},   {"b", "A", 1},
      {"\xe4", "\xc4", 1},    {"", "", 0},        {"Zoe", "adams", 1}, {"_", "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareIgnoringAsciiCase(c.a, c.b), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.order == 0) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(UpperAscii("maja-2@x.\xe4"), "MAJA-2@X.\xe4");
}

}  // namespace
