// The files a site takes from a site files folder: templates, error pages and style
// sheets into the diary folder, the files of its root/ subfolder into the web root.
// What was installed is recorded (name and SHA-256) in the admin folder, so that an
// update tells a file the site changed from one it left as installed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "admin/Site.h"

// The record's file in the admin folder.
std::string SiteFilesRecordPath(const std::string& adminPath);

// Digest by name: "diary/NAME" or "root/NAME".
using SiteFilesRecord = std::map<std::string, std::string>;
// Lines "DIGEST  NAME"; lines of another form are left out.
SiteFilesRecord ParseSiteFilesRecord(const std::string& text);
std::string FormatSiteFilesRecord(const SiteFilesRecord& record);

enum class SiteFileStep {
  Write,      // missing, or as installed last: the new version goes in
  Unchanged,  // already the new version
  Keep,       // changed on this site (or its installed version is unknown): left alone
};

// recorded: the digest of the version installed last, if known; current: the site's
// file, if it exists; force writes the new version over a file changed on the site.
SiteFileStep DecideSiteFile(const std::optional<std::string>& recorded, const std::optional<std::string>& current,
                             const std::string& fresh, bool force);

// The files without which orvo cannot show its pages, missing from the site files
// folder from (exception.html of root/ only for a site with a web root).
std::vector<std::string> MissingSiteFiles(const std::string& from, bool withWebRoot);

struct SiteFolderResult {
  std::string Folder;  // the diary folder or the web root
  int Written = 0;
  int Unchanged = 0;
  std::vector<std::string> Kept;  // paths
};

// Brings the site's files up to date with from, file by file as DecideSiteFile says,
// and records what each file now holds as installed. Call under the admin lock.
std::vector<SiteFolderResult> InstallSiteFiles(const std::string& from, const AdminSite& site, bool force);
