// Which site files an update writes and which it keeps, the record of what was
// installed, and the files a site files folder must hold.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "admin/SiteFiles.h"
#include "base/Digest.h"

namespace fs = std::filesystem;

namespace {

// Tests the choice between writing, keeping and leaving a site file, the text form of the record
// of digests, and the search for files a folder lacks. The three texts stand for a file as it was
// installed, as the new version ships it and as the site changed it. The choice compares the
// digest of the current text with the recorded one, so a file counts as untouched only if a record
// proves it. The folder tests work on the shipped files or on a scratch copy of them.
const std::string Installed = "<html>as installed</html>\n";
const std::string Fresh = "<html>new version</html>\n";
const std::string Local = "<html>changed here</html>\n";

struct StepCase {
  const char* Name;
  // The digest noted when the file was installed; nullopt when the record has no line for it.
  std::optional<std::string> Recorded;
  // The text now on the site; nullopt when the file is missing.
  std::optional<std::string> Current;
  bool Force;
  SiteFileStep Step;
};

TEST(AdminSiteFiles, EachFileIsWrittenOnlyWhenTheSiteLeftItAsInstalled) {
  const std::string installedDigest = Sha256Digest(Installed);
  // The rows fix an order of precedence. A missing file is written, and one equal to the new
  // version is left alone, whatever the record says. Otherwise a matching digest or Force leads to
  // Write, and anything else to Keep. A file equal to Installed with no record is therefore kept:
  // without a digest nothing shows that the site left it alone.
  const StepCase cases[] = {
      {"missing file", installedDigest, std::nullopt, false, SiteFileStep::Write},
      {"missing file, nothing recorded", std::nullopt, std::nullopt, false, SiteFileStep::Write},
      {"already the new version", installedDigest, Fresh, false, SiteFileStep::Unchanged},
      {"new version, nothing recorded", std::nullopt, Fresh, false, SiteFileStep::Unchanged},
      {"as installed", installedDigest, Installed, false, SiteFileStep::Write},
      {"changed on the site", installedDigest, Local, false, SiteFileStep::Keep},
      {"changed on the site, forced", installedDigest, Local, true, SiteFileStep::Write},
      {"nothing recorded", std::nullopt, Installed, false, SiteFileStep::Keep},
      {"nothing recorded, forced", std::nullopt, Installed, true, SiteFileStep::Write},
      {"record of another file", Sha256Digest(Fresh), Installed, false, SiteFileStep::Keep},
  };
  for (const StepCase& c : cases) EXPECT_EQ(DecideSiteFile(c.Recorded, c.Current, Fresh, c.Force), c.Step) << c.Name;
}

TEST(AdminSiteFiles, TheRecordReadsBackAndSkipsLinesOfAnotherForm) {
  const SiteFilesRecord record = {{"diary/day template.htm", Sha256Digest("a")}, {"root/index.html", Sha256Digest("b")}};
  const std::string text = FormatSiteFilesRecord(record);
  // The record's bytes as sha256sum writes and checks them: 64 lower-case digits, two blanks, the name.
  EXPECT_EQ(text,
            "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb  diary/day template.htm\n"
            "3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d  root/index.html\n");
  EXPECT_EQ(ParseSiteFilesRecord(text), record);
  // Adds five lines that must be skipped: a digest that is too short, one of 64 characters that
  // are not hex digits, one without a name, one with a single blank before the name, and an empty
  // line.
  const std::string damaged = text + "short  diary/x.htm\n" + std::string(64, 'G') + "  diary/y.htm\n" +
                              Sha256Digest("c") + "  \n" + Sha256Digest("c") + " diary/one-blank.htm\n\n";
  EXPECT_EQ(ParseSiteFilesRecord(damaged), record);
}

// Owns a temporary folder for the length of a test; the destructor removes it even when an
// assertion ends the test early.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "site-files-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // The closing slash lets the tests append file names directly.
    Path = pattern + "/";
  }
  ~Scratch() {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // must not leave a destructor.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  std::string Path;
};

TEST(AdminSiteFiles, TheShippedSiteFilesAreComplete) {
  const std::string shipped = std::string(SITE_SOURCE_DIR) + "/";
  EXPECT_EQ(MissingSiteFiles(shipped, true), std::vector<std::string>{});
}

TEST(AdminSiteFiles, AnIncompleteFolderNamesWhatItLacks) {
  Scratch scratch;
  fs::copy(SITE_SOURCE_DIR, scratch.Path, fs::copy_options::recursive);
  fs::remove(scratch.Path + "weektemplate.htm");
  fs::remove(scratch.Path + "error002.htm");
  fs::remove(scratch.Path + "root/exception.html");
  fs::remove(scratch.Path + "monthtemplate.htm");
  fs::create_directory(scratch.Path + "monthtemplate.htm");  // a folder is no template
  // The answer comes in the function's own order and not in that of the removals:
  // monthtemplate.htm went last but is named second.
  EXPECT_EQ(MissingSiteFiles(scratch.Path, true),
            (std::vector<std::string>{"weektemplate.htm", "monthtemplate.htm", "error002.htm", "root/exception.html"}));
  EXPECT_EQ(MissingSiteFiles(scratch.Path, false),
            (std::vector<std::string>{"weektemplate.htm", "monthtemplate.htm", "error002.htm"}));
}

}  // namespace
