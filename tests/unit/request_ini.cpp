/*
 * Checks how INI values are read, converted and written back, with each test working on files
 * under the root of its own AdminSite. Single lookups reopen the path each time, while an IniFile
 * holds the content from the moment of its Read, and the two must agree. Lenient reads answer a
 * missing file, key or number with the caller's default. Writes are compared byte for byte with
 * the whole file, so a change to line ends, key order or blank lines shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Harness.h"
#include "base/Errors.h"
#include "base/IniFile.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  AdminSite site;
  std::string Path() const { return site.Root + "test.ini"; }
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  EXPECT_EQ(IniReadString(Path(), "View", "users", "dflt"), "dflt");
  EXPECT_EQ(IniReadInteger(Path(), "View", "refresh", 60), 60);
}

TEST_F(IniFileTest, NamesIgnoreCaseAndValuesAreTrimmed) {
  // The section and both keys differ in case from the lookups, and the line ends are mixed. 0x1F
  // is read as hexadecimal, 1 * 16 + 15 = 31. The second users key shows that a lookup stays
  // within its own section.
  site.WriteFile("test.ini", "[view]\r\n Users = 3,4 \r\nREFRESH=0x1F\r\n[Other]\nusers=9\n");
  EXPECT_EQ(IniReadString(Path(), "View", "users", ""), "3,4");
  EXPECT_EQ(IniReadInteger(Path(), "VIEW", "refresh", 60), 31);
  EXPECT_EQ(IniReadString(Path(), "other", "USERS", ""), "9");
}

TEST_F(IniFileTest, IntegerThatDoesNotConvertGivesDefault) {
  site.WriteFile("test.ini", "[View]\nrefresh=soon\n");
  EXPECT_EQ(IniReadInteger(Path(), "View", "refresh", 60), 60);
}

TEST_F(IniFileTest, LongValuesAreCut) {
  // A value that is too long is shortened without an error: 2000 characters go in and 1023 come
  // back.
  site.WriteFile("test.ini", "[a]\nk=" + std::string(2000, 'x') + "\n");
  EXPECT_EQ(IniReadString(Path(), "a", "k", "").size(), 1023u);
}

TEST_F(IniFileTest, WriteKeepsOtherLinesAndReplacesKey) {
  site.WriteFile("test.ini", "; note\n[paths]\nAdmin=/a/\n\n[ids]\nLastEntry=4\n");
  IniWriteString(Path(), "IDS", "lastentry", "5");
  IniWriteString(Path(), "paths", "Orvo", "/o/");
  IniWriteString(Path(), "View", "users", "1");
  // A replaced key keeps its place but takes the caller's spelling, so LastEntry=4 becomes
  // lastentry=5, while the header [ids] stays as it was. A new key goes after the last non-blank
  // line of its section, which puts Orvo before the empty line. A section not found is appended at
  // the end of the file.
  EXPECT_EQ(site.ReadFile("test.ini"),
            "; note\n[paths]\nAdmin=/a/\nOrvo=/o/\n\n[ids]\nlastentry=5\n[View]\nusers=1\n");
}

// Lines end at LF or CR LF (a lone CR is part of its line); blank lines and a last line
// without its end are lines too.
TEST_F(IniFileTest, LinesEndAtLineFeedAndKeepBlankAndUnendedLines) {
  // In the first case CR LF comes back as LF and the unended k=1 gets its line end before j is
  // added. In the third, "[a]\rk=9" is a single line and so no header for a, which is why a new
  // [a] section follows it.
  const struct {
    std::string File, Written;
  } cases[] = {
      {"[a]\r\n\r\nk=1", "[a]\n\nk=1\nj=2\n"},
      {"\n[a]\nk=1\n\n", "\n[a]\nk=1\nj=2\n\n"},
      {"[a]\rk=9\n", "[a]\rk=9\n[a]\nj=2\n"},
  };
  for (const auto& c : cases) {
    site.WriteFile("test.ini", c.File);
    IniWriteString(Path(), "a", "j", "2");
    EXPECT_EQ(site.ReadFile("test.ini"), c.Written) << c.File;
  }
  site.WriteFile("test.ini", "[a]\r\n\r\nk=1");
  EXPECT_EQ(IniReadString(Path(), "a", "k", ""), "1");
}

TEST_F(IniFileTest, WriteCreatesFile) {
  IniWriteString(Path(), "Config", "Form method", "Get");
  EXPECT_EQ(IniReadString(Path(), "config", "form method", "Post"), "Get");
}

TEST_F(IniFileTest, ValueWithLineBreakIsRefusedAndFileUnchanged) {
  site.WriteFile("test.ini", "[Config]\nForm method=Post\n");
  // Written as it stands, this value would become three lines and add an [ids] section with its
  // own LastEntry. The write must throw before it touches the file.
  EXPECT_THROW(IniWriteString(Path(), "Config", "Form method", "Get\r\n[ids]\r\nLastEntry=0"), DiaryError);
  EXPECT_EQ(site.ReadFile("test.ini"), "[Config]\nForm method=Post\n");
}

// A linked file reads as absent (the strict read refuses it) and a write replaces the
// link with a file of its own: nothing is copied from the target or written into it.
TEST_F(IniFileTest, ALinkedFileIsNeitherReadNorWrittenThrough) {
  site.WriteFile("target.ini", "[View]\nusers=7\nother=kept\n");
  std::filesystem::create_symlink(site.Root + "target.ini", Path());
  EXPECT_EQ(IniReadString(Path(), "View", "users", "none"), "none");
  // The target's 7 would convert, so -1 can only be the default.
  EXPECT_EQ(IniReadInteger(Path(), "View", "users", -1), -1);
  EXPECT_THROW(IniReadIntegerStrict(Path(), "View", "users", -1), DiaryError);
  EXPECT_EQ(IniFile::Read(Path()).String("View", "users", "none"), "none");
  IniWriteString(Path(), "View", "refresh", "30");
  EXPECT_FALSE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(site.ReadFile("test.ini"), "[View]\nrefresh=30\n");
  EXPECT_EQ(site.ReadFile("target.ini"), "[View]\nusers=7\nother=kept\n");
}

// The file read once answers every lookup as the single lookups do, from the file as it was.
TEST_F(IniFileTest, FileReadOnceAnswersLikeSingleLookups) {
  site.WriteFile("test.ini",
                 "[view]\r\n Users = 3,4 \r\nREFRESH=0x1F\nbad=soon\n[a]\nk=" + std::string(2000, 'x') + "\n");
  const IniFile file = IniFile::Read(Path());
  struct Case {
    const char* Section;
    const char* Key;
  };
  // The cases cover differing case, a value that is no number (String gives "soon", Integer gives
  // 60), a value over the length limit, a missing key and a missing section.
  for (const Case& c : {Case{"View", "users"}, Case{"VIEW", "refresh"}, Case{"view", "bad"}, Case{"a", "k"},
                        Case{"view", "missing"}, Case{"missing", "users"}}) {
    SCOPED_TRACE(std::string(c.Section) + "/" + c.Key);
    EXPECT_EQ(file.String(c.Section, c.Key, "dflt"), IniReadString(Path(), c.Section, c.Key, "dflt"));
    EXPECT_EQ(file.Integer(c.Section, c.Key, 60), IniReadInteger(Path(), c.Section, c.Key, 60));
  }
  EXPECT_FALSE(file.Find("view", "missing"));
  // The file changes on disk after the Read, yet the object still answers 3,4. Code that needs the
  // new value must read again.
  site.WriteFile("test.ini", "[view]\nusers=9\n");
  EXPECT_EQ(file.String("view", "users", ""), "3,4");
  EXPECT_EQ(IniFile::Read(Path() + ".none").String("view", "users", "dflt"), "dflt");
}

TEST_F(IniFileTest, WriteIntoMissingFolderThrows) {
  // A write creates a missing file but not a missing folder.
  EXPECT_THROW(IniWriteString(site.Root + "nowhere/x.ini", "a", "b", "c"), DiaryError);
}

}  // namespace
