// Reading many small files at once: each path gets its whole content, "missing", or is
// left to the usual read; and what a request reads ahead never changes what it sees.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/Harness.h"
#include "base/Errors.h"
#include "orvo/store/BatchRead.h"
#include "orvo/store/FileOps.h"

namespace {

using State = BatchReadResult::State;

class BatchReadTest : public ::testing::Test {
 protected:
  AdminSite Site;

  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = Site.Diary + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The kernel of some machines offers no submission queue (or a sandbox forbids it);
  // there every path is left to the usual read, which the FileCache tests still cover.
  bool QueueOffered() {
    const std::string probe = Put("probe", "x");
    return ReadSmallFiles({probe}, 16)[0].Outcome != State::NotRead;
  }
};

TEST_F(BatchReadTest, EachPathGetsItsContentMissingOrIsLeftToTheUsualRead) {
  if (!QueueOffered()) GTEST_SKIP() << "no io_uring on this machine";
  mkdir((Site.Diary + "folder").c_str(), 0755);
  symlink((Site.Diary + "text").c_str(), (Site.Diary + "link").c_str());
  struct Case {
    std::string Name;
    State Outcome;
    std::string Bytes;
  };
  const std::vector<Case> cases = {
      {"text", State::Read, "Meeting\r\nroom 2"},
      {"empty", State::Read, ""},
      {"fifteen", State::Read, std::string(15, 'a')},
      {"sixteen", State::NotRead, ""},  // it may hold more than the buffer took
      {"long", State::NotRead, ""},
      {"nothing", State::Missing, ""},
      {"nofolder/text", State::Missing, ""},
      {"link", State::NotRead, ""},  // links are never followed
      {"folder", State::NotRead, ""},
  };
  Put("text", "Meeting\r\nroom 2");
  Put("empty", "");
  Put("fifteen", std::string(15, 'a'));
  Put("sixteen", std::string(16, 'b'));
  Put("long", std::string(100, 'c'));
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(Site.Diary + c.Name);
  const std::vector<BatchReadResult> results = ReadSmallFiles(paths, 16);
  ASSERT_EQ(results.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(results[k].Outcome, cases[k].Outcome) << cases[k].Name;
    EXPECT_EQ(results[k].Bytes, cases[k].Bytes) << cases[k].Name;
  }
}

TEST_F(BatchReadTest, ManyFilesInSeveralBatchesKeepTheirOrder) {
  if (!QueueOffered()) GTEST_SKIP() << "no io_uring on this machine";
  std::vector<std::string> paths;
  for (int k = 0; k < 200; ++k) {
    // Every seventh path is missing, so the batches mix outcomes.
    paths.push_back(k % 7 == 3 ? Site.Diary + "gone" + std::to_string(k)
                               : Put("entry_" + std::to_string(k) + ".data", "text " + std::to_string(k)));
  }
  const std::vector<BatchReadResult> results = ReadSmallFiles(paths, 4096);
  ASSERT_EQ(results.size(), paths.size());
  for (int k = 0; k < 200; ++k) {
    if (k % 7 == 3) {
      EXPECT_EQ(results[k].Outcome, State::Missing) << k;
    } else {
      EXPECT_EQ(results[k].Outcome, State::Read) << k;
      EXPECT_EQ(results[k].Bytes, "text " + std::to_string(k)) << k;
    }
  }
}

TEST_F(BatchReadTest, ReadingAheadChangesNothingARequestSees) {
  std::vector<std::string> paths;
  for (int k = 0; k < 40; ++k) paths.push_back(Put("t" + std::to_string(k), "line\r\nof " + std::to_string(k)));
  paths.push_back(Site.Diary + "missing");
  const std::string big = Put("big", std::string(5000, 'z'));
  paths.push_back(big);
  FileCache files;
  files.ReadAhead(paths);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(files.ReadJoinedText(paths[k]), "lineof " + std::to_string(k));
  EXPECT_EQ(files.ReadJoinedText(Site.Diary + "missing"), std::nullopt);
  EXPECT_EQ(files.ReadJoinedText(big), std::string(5000, 'z'));
  // The request's own writes stay visible after reading ahead.
  files.WriteFileAtomic(paths[0], "new\ntext");
  EXPECT_EQ(files.ReadJoinedText(paths[0]), "newtext");
  files.RemoveFile(paths[1]);
  EXPECT_EQ(files.ReadJoinedText(paths[1]), std::nullopt);
}

TEST_F(BatchReadTest, ALinkReadAheadStillFailsAsAnUnreadableFile) {
  std::vector<std::string> paths;
  for (int k = 0; k < 30; ++k) paths.push_back(Put("t" + std::to_string(k), "x"));
  const std::string secret = Put("secret", "not for the page");
  const std::string link = Site.Diary + "link";
  ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
  paths.push_back(link);
  FileCache files;
  files.ReadAhead(paths);
  EXPECT_THROW(files.ReadJoinedText(link), DiaryError);
  EXPECT_THROW(static_cast<void>(files.CachedBinaryFile(link)), DiaryError);
}

}  // namespace
