// Store files written in a batch: staged files go in place step by step, a failed step
// leaves the earlier steps in place and nothing of the later ones, and no temporary is
// ever left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/UniqueFd.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SyncBatch.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own folder with the three subfolders and removes it at the end. Path ends in a
// slash, so relative names can be appended directly.
struct TempFolder {
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sync-batch-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = pattern + "/";
    for (const char* folder : {"entry", "texts", "marks"}) fs::create_directory(Path + folder);
  }
  ~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  std::string Path;
};

// Returns the bytes as they are on disk, past any FileCache. A file that cannot be opened reads as
// an empty string, so absence is tested with fs::exists instead.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every name under folder, temporaries too.
std::vector<std::string> NamesUnder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTemporary(const std::string& name) { return name.ends_with(".tmp"); }

// Path is relative to the test's folder. The tests also use it as the file's content, which shows
// whether the right bytes landed under the right name.
struct StepFile {
  const char* Path;
  WriteStep Step;
};
// Staged in the order a writer of several participants meets them, not in step order.
const StepFile Files[] = {
    {"marks/year2026.bin", WriteStep::Marks},
    {"texts/2026_5_9.appt", WriteStep::Texts},
    {"entry/entry_9.data", WriteStep::Entry},
};

// The parameter is the step whose file cannot be put in place.
class FailedStep : public ::testing::TestWithParam<WriteStep> {};

// With Texts as the failing step, entry_9.data must be in place, the texts path must still be the
// blocking folder, and year2026.bin must not exist. The files are staged in the opposite order, so
// the result shows that the commit sorts by step.
TEST_P(FailedStep, LeavesEarlierStepsInPlaceAndNothingOfItOrLaterOnes) {
  TempFolder site;
  // What stands in the way of the failing step's file: a folder of that name.
  for (const StepFile& file : Files) {
    if (file.Step != GetParam()) continue;
    fs::create_directory(site.Path + file.Path);
    // A file inside keeps the blocking folder from being replaced or removed as an empty one.
    std::ofstream(site.Path + file.Path + "/inside") << "x";
  }
  FileCache files;
  files.OpenBatch();
  for (const StepFile& file : Files) files.WriteFileAtomic(site.Path + file.Path, file.Path, file.Step);
  // The failure must come from the commit; staging the same file just before has to succeed.
  EXPECT_THROW(files.CommitBatch(), DiaryError);
  for (const StepFile& file : Files) {
    const std::string path = site.Path + file.Path;
    // The comparison takes the order of the WriteStep values as the order of the commit.
    if (file.Step < GetParam()) {
      EXPECT_EQ(Read(path), file.Path) << "an earlier step is in place";
    } else if (file.Step == GetParam()) {
      EXPECT_TRUE(fs::is_directory(path));
    } else {
      EXPECT_FALSE(fs::exists(path)) << file.Path << " of a later step went in place";
    }
  }
  // The cache is still alive here, so the temporaries must be gone once the failed commit has
  // thrown, not first when the cache is destroyed.
  for (const std::string& name : NamesUnder(site.Path)) EXPECT_FALSE(IsTemporary(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailedStep,
                         ::testing::Values(WriteStep::Entry, WriteStep::Texts, WriteStep::Marks));

TEST(SyncBatch, StagedFilesAreReadFromTheCacheAndGoInPlaceOnCommit) {
  TempFolder site;
  const std::string existing = site.Path + "entry/entry_1.data";
  std::ofstream(existing) << "old";
  FileCache files;
  files.OpenBatch();
  for (const StepFile& file : Files) files.WriteFileAtomic(site.Path + file.Path, file.Path, file.Step);
  // An exclusive create keeps what is there, and what is staged already.
  EXPECT_FALSE(files.CreateFileExclusive(existing, "new", WriteStep::Entry));
  EXPECT_FALSE(files.CreateFileExclusive(site.Path + Files[0].Path, "again", WriteStep::Entry));
  EXPECT_TRUE(files.CreateFileExclusive(site.Path + "marks/day2026.bin", "days", WriteStep::Texts));
  // Staged twice: the later bytes win.
  files.WriteFileAtomic(site.Path + Files[1].Path, "changed", WriteStep::Texts);

  // Before the commit the disk shows none of the files, while the same cache already answers with
  // the staged bytes.
  for (const StepFile& file : Files) EXPECT_FALSE(fs::exists(site.Path + file.Path)) << file.Path;
  EXPECT_EQ(files.ReadBinaryFile(site.Path + Files[1].Path), "changed");
  EXPECT_TRUE(files.FileExists(site.Path + "marks/day2026.bin"));

  files.CommitBatch();
  EXPECT_EQ(Read(site.Path + Files[0].Path), Files[0].Path);
  EXPECT_EQ(Read(site.Path + Files[1].Path), "changed");
  EXPECT_EQ(Read(site.Path + Files[2].Path), Files[2].Path);
  EXPECT_EQ(Read(site.Path + "marks/day2026.bin"), "days");
  // The refused create must not have left its bytes to be put in place by the commit.
  EXPECT_EQ(Read(existing), "old");
  for (const std::string& name : NamesUnder(site.Path)) EXPECT_FALSE(IsTemporary(name)) << name;
}

// A removal is not held back in the batch. If it ran ahead of the staged writes, a stop in between
// could lose the old text before the new one was in place.
TEST(SyncBatch, AChangeThatCannotWaitCommitsWhatIsStagedFirst) {
  TempFolder site;
  const std::string text = site.Path + "texts/2026_5_9.appt";
  const std::string removed = site.Path + "texts/2026_5_8.appt";
  std::ofstream(removed) << "old";
  FileCache files;
  files.OpenBatch();
  files.WriteFileAtomic(text, "text", WriteStep::Texts);
  files.RemoveFile(removed);
  EXPECT_EQ(Read(text), "text") << "staged before the removal, in place before it";
  EXPECT_FALSE(fs::exists(removed));
  // Written without a step, the file is on disk when the call returns, with no CommitBatch after
  // it.
  files.WriteFileAtomic(site.Path + "marks/year2026.bin", "marks");
  EXPECT_EQ(Read(site.Path + "marks/year2026.bin"), "marks");
}

TEST(SyncBatch, AFolderListedWhileFilesWaitForItShowsThem) {
  TempFolder site;
  const std::string folder = site.Path + "texts/";
  std::ofstream(folder + "2026_5_8.note") << "old";
  for (bool byYear : {false, true}) {
    // A new cache for each way of listing, so neither is answered from names the other has read.
    FileCache files;
    files.OpenBatch();
    files.WriteFileAtomic(folder + "2026_5_9.note", "new", WriteStep::Texts);
    const std::vector<std::string> listed =
        byYear ? files.NamesMatching(folder, "2026_5_", ".note") : files.FolderNames(folder);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "2026_5_9.note"), listed.end()) << byYear;
    EXPECT_EQ(Read(folder + "2026_5_9.note"), "new");
  }
}

TEST(SyncBatch, AnUndoneActionPutsNothingStagedInPlace) {
  TempFolder site;
  const std::string kept = site.Path + "marks/year2026.bin";
  std::ofstream(kept) << "before";
  FileCache files;
  // The journal is opened before the batch, so the staged writes belong to the action that is
  // undone.
  files.OpenJournal();
  files.OpenBatch();
  files.WriteFileAtomic(site.Path + "texts/2026_5_9.appt", "text", WriteStep::Texts);
  files.WriteFileAtomic(kept, "after", WriteStep::Marks);
  files.UndoJournal();
  // The commit must neither throw nor bring back what the undo dropped.
  files.CommitBatch();  // nothing left to commit
  EXPECT_FALSE(fs::exists(site.Path + "texts/2026_5_9.appt"));
  EXPECT_EQ(Read(kept), "before");
  for (const std::string& name : NamesUnder(site.Path)) EXPECT_FALSE(IsTemporary(name)) << name;
}

TEST(SyncBatch, DroppedBatchLeavesNothingBehind) {
  TempFolder site;
  {
    // The batch is used directly, and the inner braces destroy it uncommitted before the folder is
    // looked at.
    SyncBatch batch;
    batch.Replace(site.Path + "texts/a.appt", "a", 1);
    batch.Create(site.Path + "entry/entry_1.data", "e", 0);
  }
  // Comparing the full list of names also catches a leftover that does not end in .tmp.
  EXPECT_EQ(NamesUnder(site.Path), (std::vector<std::string>{"entry", "marks", "texts"}));
}

TEST(SyncTogether, NamesTheFileWhoseSyncFailed) {
  TempFolder site;
  UniqueFd good(open((site.Path + "entry").c_str(), O_RDONLY | O_DIRECTORY));
  // Tried with the broken file alone and with two good ones before it.
  for (size_t count : {1u, 3u}) {
    std::vector<std::pair<int, std::string>> files(count, {good.Get(), "good"});
    // Descriptor -1 is never open, so its sync is certain to fail.
    files.back() = {-1, "the broken one"};
    try {
      SyncTogether(files);
      ADD_FAILURE() << "a failed sync went unreported";
    } catch (const DiaryError& error) {
      // The message must name the broken file, since several are synced in one call.
      EXPECT_NE(std::string(error.what()).find("the broken one"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
