// Restore's limits on what an archive may hold: beyond each, the archive is refused and
// the site stays as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/AdminFiles.h"
#include "admin/Maintenance.h"

namespace fs = std::filesystem;

namespace {

// Builds a small site in a temporary folder together with an archive of known size, then restores
// that archive under limits it breaks and under limits it just meets. Files takes a snapshot of a
// tree, mapping file paths to contents and folder paths, marked by a closing slash, to empty text.
// Comparing the snapshots from before and after a refused restore shows whether anything was
// touched. Files ending in .lock are left out, so a lock file that appears during the attempt does
// not count as a change.
std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() != ".lock")
      found[entry.path().string()] = ReadWholeFile(entry.path().string()).value_or("");
    else if (entry.is_directory())
      found[entry.path().string() + "/"] = "";
  return found;
}

class RestoreLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/orvo-restore-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = std::string(folder) + "/";
    fs::create_directories(root_ + "admin");
    fs::create_directories(root_ + "diary/1");
    // This page is not in the archive, so a successful restore can be told by its absence.
    std::ofstream(root_ + "diary/1/page.htm") << "as it was";
    std::ofstream(root_ + "admin/counter.ini") << "[ids]\nLastEntry=0\n";
    std::ofstream(root_ + "orvo.ini") << "[paths]\nAdmin=" << root_ << "admin/\nOrvo=" << root_
                                      << "diary/\n[monitor]\nProgram=" << DIARYMON_BINARY
                                      << "\nLingerSeconds=0\n[ids]\nCounterFile=" << root_ << "admin/counter.ini\n";
    // Five files of ten bytes.
    const std::string script =
        "import io, sys, tarfile\nt = tarfile.open(sys.argv[1], 'w:gz')\n"
        "for name in ['orvo.ini'] + ['diary/1/f%d.htm' % n for n in range(4)]:\n"
        "    data = b'[ids]\\n0123' if name == 'orvo.ini' else b'0123456789'\n"
        "    info = tarfile.TarInfo(name); info.size = len(data); t.addfile(info, io.BytesIO(data))\n"
        "t.close()\n";
    std::ofstream(root_ + "make.py") << script;
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // archive.
    ASSERT_EQ(system(("/usr/bin/python3 " + root_ + "make.py " + root_ + "a.tar.gz").c_str()), 0);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Made whole at once (the tests' own site type shares the name).
  AdminSite Site() const {
    return AdminSite{root_ + "orvo.ini", root_ + "admin/counter.ini", root_ + "admin/", root_ + "diary/", "", ""};
  }

  std::string root_;
};

TEST_F(RestoreLimits, EachLimitRefusesTheArchive) {
  const AdminSite site = Site();
  struct Case {
    ArchiveLimits Limits;
    std::string Message;
  };
  // Each of the three changes a single field and leaves the others at their defaults, so the
  // message shows which limit refused the archive.
  ArchiveLimits members, memberBytes, totalBytes;
  members.Members = 4;
  memberBytes.MemberBytes = 9;
  // Five files of ten bytes make 50; the fourth brings the sum to 40 and so passes 35.
  totalBytes.TotalBytes = 35;
  for (const Case& c : {Case{members, "holds more than 4 members"}, Case{memberBytes, "is larger than 9 bytes"},
                        Case{totalBytes, "unpacks to more than 35 bytes"}}) {
    const auto before = Files(root_);
    std::ostringstream out;
    try {
      RestoreSite(site, root_ + "a.tar.gz", false, out, c.Limits);
      // This failure does not end the test, so the comparison below still shows what the restore
      // changed.
      ADD_FAILURE() << "restored beyond a limit: " << c.Message;
    } catch (const AdminError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Files(root_), before) << c.Message;
  }
  // Within them all it is restored.
  std::ostringstream out;
  // The first three numbers are exactly what the archive holds: five members, ten bytes in the
  // largest, fifty in total. A limit that is met but not passed must not refuse.
  EXPECT_EQ(RestoreSite(site, root_ + "a.tar.gz", false, out, ArchiveLimits{5, 10, 50, 64}), 0);
  EXPECT_EQ(ReadWholeFile(root_ + "diary/1/f3.htm").value_or(""), "0123456789");
  EXPECT_FALSE(fs::exists(root_ + "diary/1/page.htm"));
}

}  // namespace
