/*
 * Reads the site's ini file into one SiteConfig, with a default for each setting left out.
 * ReadSiteConfig loads the bytes, parses them, fills the fields and last sets Problem, so an
 * unreadable file comes back as a described problem beside the defaults. The order matters,
 * because the monitor settings are built from the finished admin path.
 */
#include "orvo/store/SiteConfig.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/Files.h"
#include "base/IniFile.h"
#include "base/UniqueFd.h"

namespace {

// An empty path stays empty, so that ProblemOf can still tell it was not set; adding the slash
// would turn it into the root folder.
std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string ScriptUrlFor(const std::string& serverType) {
  if (serverType == "IIS" || serverType == "Domino") return "/diary/orvo.exe";
  if (serverType == "SuiteSpot" || serverType == "WebSite") return "/diary/orvo.cgi";
  return "";
}

// diarymon is installed beside the program unless orvo.ini says otherwise.
std::string MonitorBesideProgram() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "diarymon";
  std::string self(buffer, static_cast<size_t>(length));
  // The slash is kept: /srv/diary/orvo.cgi gives /srv/diary/diarymon.
  return self.substr(0, self.rfind('/') + 1) + "diarymon";
}

// The file's bytes (empty when it cannot be read), opened once; returns why it cannot
// be opened, or empty. orvo rewrites its configuration (the entry counter): it must be a
// file of its own, never a link.
std::string ReadConfigBytes(const std::string& path, std::string& bytes) {
  const UniqueFd fd(OpenForReadingAt(path, AtLink::Fail));
  // errno must still be the one the failed open left, so no call that could change it may come
  // between.
  if (!fd.Valid()) return OpenFailureReason(errno);
  // A read that fails halfway must not leave half a configuration to be parsed.
  if (!ReadAll(fd.Get(), bytes)) bytes.clear();
  return "";
}

// A missing file reads as all defaults, which serves no request: say so in the log.
std::string ProblemOf(const SiteConfig& site, const std::string& openFailure) {
  // The open failure comes first, because an unopened file also leaves both paths empty and would
  // be reported as a missing setting.
  if (!openFailure.empty()) return "cannot read " + site.IniPath + ": " + openFailure;
  if (site.DiaryPath.empty()) return site.IniPath + " names no diary folder ([paths] Orvo)";
  if (site.AdminPath.empty()) return site.IniPath + " names no admin folder ([paths] Admin)";
  return "";
}

MonitorSettings MonitorSettingsOf(const IniFile& ini, const std::string& adminPath) {
  MonitorSettings monitor;
  monitor.Socket = ini.String("monitor", "Socket", adminPath + "diarymon.sock");
  monitor.Program = ini.String("monitor", "Program", "");
  // The program's own location is looked up only when no Program is set.
  if (monitor.Program.empty()) monitor.Program = MonitorBesideProgram();
  monitor.WaitSeconds = ini.Integer("monitor", "WaitSeconds", 30);
  monitor.LingerSeconds = ini.Integer("monitor", "LingerSeconds", DefaultLingerSeconds);
  monitor.IdleSeconds = ini.Integer("monitor", "IdleSeconds", 10);
  monitor.StoreLock = adminPath + "store.lock";
  return monitor;
}

}  // namespace

SiteConfig ReadSiteConfig(const std::string& iniPath) {
  std::string bytes;
  const std::string openFailure = ReadConfigBytes(iniPath, bytes);
  const IniFile ini = IniFile::OfText(bytes);
  SiteConfig site;
  site.IniPath = iniPath;
  // Without a CounterFile the entry counter lives in the ini file itself.
  site.CounterPath = ini.String("ids", "CounterFile", iniPath);
  site.AdminPath = WithTrailingSlash(ini.String("paths", "Admin", ""));
  site.DiaryPath = WithTrailingSlash(ini.String("paths", "Orvo", ""));
  site.ScriptUrl = ScriptUrlFor(ini.String("server", "Type", ""));
  site.RequireLogin = ini.Integer("security", "RequireLogin", 0) == 1;
  site.SeeOther = ini.Integer("server", "SeeOther", 0) == 1;
  site.Monitor = MonitorSettingsOf(ini, site.AdminPath);
  site.SiteName = ini.Find("site", "Name");
  site.TimeZone = ini.String("site", "TimeZone", "");
  // The default passed in is the value SiteConfig starts with, so a missing key leaves the field
  // unchanged.
  site.WorkingDays = ini.String("site", "WorkingDays", site.WorkingDays);
  site.WorkingHours = ini.String("site", "WorkingHours", site.WorkingHours);
  site.Problem = ProblemOf(site, openFailure);
  return site;
}

// These four join the name directly, so adminPath must end in a slash.
std::string UsersFilePath(const std::string& adminPath) { return adminPath + "users.data"; }
std::string UsersAlphaFilePath(const std::string& adminPath) { return adminPath + "users_alpha.data"; }
std::string GroupsFilePath(const std::string& adminPath) { return adminPath + "groups.data"; }
std::string GroupsAlphaFilePath(const std::string& adminPath) { return adminPath + "groups_alpha.data"; }
