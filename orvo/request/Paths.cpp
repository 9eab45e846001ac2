/*
 * Holds the process-wide settings and fills them from orvo.ini. LoadConfiguration has to run
 * before the settings are used; until then the strings are empty and the switches off. It works in
 * dependency order: the ini path, the two folders, then the file names and defaults built from
 * them. A configuration that cannot serve requests raises no error here but leaves its reason in
 * ConfigurationProblem.
 */
#include "orvo/request/Paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/Files.h"
#include "base/IniFile.h"
#include "orvo/request/Diagnostics.h"
#include "orvo/request/Params.h"

std::string OrvoIniPath;
std::string AdminPath;
std::string DiaryPath;
std::string ServerType;
std::string DiaryScriptUrl;
std::string UsersFile;
std::string UsersAlphaFile;
std::string GroupsFile;
std::string GroupsAlphaFile;
bool RequireLogin = false;
bool SeeOtherStatus = false;
tMonitorSettings MonitorSettings;

namespace {

// An empty path stays empty: turning it into "/" would point at the root folder and hide the
// missing setting from ProblemOfConfiguration.
std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The names are compared with case; an unlisted server type leaves the script URL empty.
std::string ScriptUrlFor(const std::string& serverType) {
  if (serverType == "IIS" || serverType == "Domino") return "/diary/orvo.exe";
  if (serverType == "SuiteSpot" || serverType == "WebSite") return "/diary/orvo.cgi";
  return "";
}

// diarymon is installed beside orvo unless orvo.ini says otherwise.
std::string MonitorBesideProgram() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "diarymon";
  std::string self(buffer, static_cast<size_t>(length));
  // "/opt/orvo/orvo.cgi" gives "/opt/orvo/diarymon". Without a slash, npos + 1 wraps to 0 and the
  // bare name remains.
  return self.substr(0, self.rfind('/') + 1) + "diarymon";
}

// A missing file reads as all defaults, which serves no request: say so in the log.
std::string ProblemOfConfiguration() {
  // orvo rewrites its configuration (the entry counter): it must be a file of its own.
  const int fd = OpenForReadingAt(OrvoIniPath, AtLink::Fail);
  if (fd < 0) return "cannot read " + OrvoIniPath + ": " + OpenFailureReason(errno);
  // The descriptor only proved that the file opens; the settings were read before this check.
  close(fd);
  if (DiaryPath.empty()) return OrvoIniPath + " names no diary folder ([paths] Orvo)";
  if (AdminPath.empty()) return OrvoIniPath + " names no admin folder ([paths] Admin)";
  return "";
}

}  // namespace

void LoadConfiguration() {
  OrvoIniPath = CgiVariable("ORVO_INI").value_or("/etc/orvo.ini");
  // A variable that is set but empty arrives as an empty string, not nullopt, so value_or does not
  // replace it.
  if (OrvoIniPath.empty()) OrvoIniPath = "/etc/orvo.ini";
  AdminPath = WithTrailingSlash(IniReadString(OrvoIniPath, "paths", "Admin", ""));
  DiaryPath = WithTrailingSlash(IniReadString(OrvoIniPath, "paths", "Orvo", ""));
  ServerType = IniReadString(OrvoIniPath, "server", "Type", "");
  // Plain concatenation works because AdminPath already ends with a slash; these lines must stay
  // below its assignment.
  UsersFile = AdminPath + "users.data";
  UsersAlphaFile = AdminPath + "users_alpha.data";
  GroupsFile = AdminPath + "groups.data";
  GroupsAlphaFile = AdminPath + "groups_alpha.data";
  DiaryScriptUrl = ScriptUrlFor(ServerType);
  RequireLogin = IniReadInteger(OrvoIniPath, "security", "RequireLogin", 0) == 1;
  SeeOtherStatus = IniReadInteger(OrvoIniPath, "server", "SeeOther", 0) == 1;
  MonitorSettings.Socket = IniReadString(OrvoIniPath, "monitor", "Socket", AdminPath + "diarymon.sock");
  MonitorSettings.Program = IniReadString(OrvoIniPath, "monitor", "Program", "");
  if (MonitorSettings.Program.empty()) MonitorSettings.Program = MonitorBesideProgram();
  MonitorSettings.WaitSeconds = IniReadInteger(OrvoIniPath, "monitor", "WaitSeconds", 30);
  MonitorSettings.LingerSeconds = IniReadInteger(OrvoIniPath, "monitor", "LingerSeconds", DefaultLingerSeconds);
  MonitorSettings.IdleSeconds = IniReadInteger(OrvoIniPath, "monitor", "IdleSeconds", 10);
  MonitorSettings.StoreLock = AdminPath + "store.lock";
  // Must come last, since it judges the paths assigned above.
  ConfigurationProblem = ProblemOfConfiguration();
}
