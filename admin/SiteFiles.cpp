/*
 * Brings a site's templates, error pages and web root files up to the version in a source folder
 * without overwriting what the site itself changed, unless forced. InstallSiteFiles loads the
 * record of installed digests, hands it to InstallFolder for the diary folder and then the web
 * root, and saves it at the end. For each source file DecideSiteFile weighs the recorded digest,
 * the present content and the new content; InstallFolder carries out the answer and updates the
 * shared record. MissingSiteFiles is a separate check that changes nothing.
 */
#include "admin/SiteFiles.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "admin/AdminFiles.h"
#include "admin/Privileges.h"
#include "base/Digest.h"
#include "orvo/store/ErrorPages.h"

namespace fs = std::filesystem;

namespace {

// ParseSiteFilesRecord and FormatSiteFilesRecord share this gap, so a change here makes records
// already written unreadable; without force, files that differ from the new version would then be
// kept.
const std::string Separator = "  ";

// The pages orvo writes from a template, and the fixed pages it sends the browser to.
const char* const TemplateFiles[] = {"diary2.htm",          "daytemplate.htm",         "weektemplate.htm",
                                     "monthtemplate.htm",   "viewtemplate.htm",        "appointmenttemplate.htm",
                                     "notetemplate.htm",    "dailytemplate.htm",       "preferencestemplate.htm",
                                     "conflicttemplate.htm", "deletequerytemplate.htm", "subscribetemplate.htm",
                                     "alreadysavedtemplate.htm", "seriesconflicttemplate.htm"};
const char* const ErrorPages[] = {Error001, Error002, Error004, Error005, Error006, Error007, Error008,
                                  Error009, Error010, Error011, Error012, Error013, Error014};

std::string LastPart(const std::string& url) { return url.substr(url.rfind('/') + 1); }

bool IsHex(const std::string& text) { return text.find_first_not_of("0123456789abcdef") == std::string::npos; }

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// The regular files of a folder that are not hidden, by name.
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // is_regular_file follows links, so a link to a file is listed as well.
    if (entry.is_regular_file() && !name.empty() && name[0] != '.') names.push_back(name);
  }
  // A folder that cannot be opened gives an end iterator, so the loop is skipped and the failure
  // shows only here.
  if (error) throw AdminError("Cannot list " + folder + ": " + error.message());
  std::sort(names.begin(), names.end());
  return names;
}

// Root: the site files come from the administrator's folder, which the site's owner
// need not be able to read.
std::vector<std::string> SourceFilesOf(const std::string& from) {
  RootStep administratorsFolder;
  return FilesOf(from);
}

std::string SourceFile(const std::string& path) {
  RootStep administratorsFolder;
  return ReadWholeFile(path, AtLink::Follow).value_or("");
}

bool SourceHasWebRoot(const std::string& from) {
  RootStep administratorsFolder;
  return IsFolder(from + "root");
}

SiteFolderResult InstallFolder(const std::string& from, const std::string& to, const std::string& recordPrefix,
                                SiteFilesRecord& record, bool force) {
  SiteFolderResult result;
  result.Folder = to;
  for (const std::string& name : SourceFilesOf(from)) {
    // The installed files may be links (a packaging choice); the site's own never are.
    const std::string fresh = SourceFile(from + name);
    const std::string target = to + name;
    const std::string key = recordPrefix + name;
    // count is asked first because record[key] alone would add an empty digest for an unknown
    // name.
    const auto recorded = record.count(key) ? std::optional<std::string>(record[key]) : std::nullopt;
    switch (DecideSiteFile(recorded, ReadWholeFile(target), fresh, force)) {
      case SiteFileStep::Write:
        ReplaceFile(target, fresh, 0644);
        ++result.Written;
        break;
      case SiteFileStep::Unchanged:
        ++result.Unchanged;
        break;
      case SiteFileStep::Keep:
        result.Kept.push_back(target);
        continue;  // its installed version stays what was recorded
    }
    // Unchanged files are recorded too: one that had no entry but equals the new version gets its
    // digest here, so the next update can replace it.
    record[key] = Sha256Digest(fresh);
  }
  return result;
}

}  // namespace

std::string SiteFilesRecordPath(const std::string& adminPath) { return adminPath + "site-files.sha256"; }

SiteFilesRecord ParseSiteFilesRecord(const std::string& text) {
  SiteFilesRecord record;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t gap = line.find(Separator);
    // In a valid line the gap is at 64 and the name starts at 66, so a length of 66 means no name.
    // A line without the gap gives npos, which fails the first test before substr is used.
    if (gap != 64 || !IsHex(line.substr(0, gap)) || line.size() == gap + Separator.size()) continue;
    record[line.substr(gap + Separator.size())] = line.substr(0, gap);
  }
  return record;
}

std::string FormatSiteFilesRecord(const SiteFilesRecord& record) {
  std::string text;
  for (const auto& [name, digest] : record) text += digest + Separator + name + "\n";
  return text;
}

// With version A installed and recorded and B new, a file still holding A is written, an edited
// one is kept, and force writes both. Without a record even an untouched A is kept. Equality is
// tested before force, so a file already holding B is not rewritten.
SiteFileStep DecideSiteFile(const std::optional<std::string>& recorded, const std::optional<std::string>& current,
                             const std::string& fresh, bool force) {
  if (!current) return SiteFileStep::Write;
  if (*current == fresh) return SiteFileStep::Unchanged;
  if (force || (recorded && Sha256Digest(*current) == *recorded)) return SiteFileStep::Write;
  return SiteFileStep::Keep;
}

std::vector<std::string> MissingSiteFiles(const std::string& from, bool withWebRoot) {
  std::vector<std::string> needed(std::begin(TemplateFiles), std::end(TemplateFiles));
  for (const char* page : ErrorPages) needed.push_back(LastPart(page));
  if (withWebRoot) {
    needed.push_back("root/" + LastPart(ExceptionPage));
    needed.push_back("root/" + LastPart(DiskFullPage));
  }
  std::vector<std::string> missing;
  for (const std::string& name : needed) {
    std::error_code ignored;
    if (!fs::is_regular_file(from + name, ignored)) missing.push_back(name);
  }
  return missing;
}

std::vector<SiteFolderResult> InstallSiteFiles(const std::string& from, const AdminSite& site, bool force) {
  const std::string recordPath = SiteFilesRecordPath(site.AdminPath);
  SiteFilesRecord record = ParseSiteFilesRecord(ReadWholeFile(recordPath).value_or(""));
  std::vector<SiteFolderResult> results;
  // Each file is written before the record says so: an update cut short is finished by
  // the next one, which finds those files already new.
  results.push_back(InstallFolder(from, site.DiaryPath, "diary/", record, force));
  if (!site.WebRoot.empty() && SourceHasWebRoot(from)) {
    // Root: the web root is root's (the web server's user only reads it).
    RootStep webRoot;
    // InstallFolder takes RootSteps of its own while webRoot is held, so RootStep has to allow
    // nesting.
    results.push_back(InstallFolder(from + "root/", site.WebRoot, "root/", record, force));
  }
  ReplaceFile(recordPath, FormatSiteFilesRecord(record), 0644);
  return results;
}
