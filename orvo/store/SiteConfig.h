// The site's configuration: orvo.ini read once when a program starts, then passed down
// as a value to whatever needs a part of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int32_t DefaultLingerSeconds = 180;

// How a writer reaches the write-lock monitor ([monitor] in orvo.ini).
struct MonitorSettings {
  std::string Socket;        // Socket; default AdminPath + "diarymon.sock"
  std::string Program;       // Program; default diarymon beside the running program
  int32_t WaitSeconds = 30;  // WaitSeconds
  // LingerSeconds (DefaultLingerSeconds when orvo.ini has none; 0: none): how long a
  // monitor started on demand stays after falling idle, so that a burst of writes finds
  // it running.
  int32_t LingerSeconds = 0;
  int32_t IdleSeconds = 10;  // IdleSeconds: the monitor closes connections idle this long
  std::string StoreLock;     // AdminPath + "store.lock": the kernel lock every store writer holds
};

struct SiteConfig {
  std::string IniPath;        // where it was read from
  // The file orvo rewrites for the entry counter ([ids] LastEntry): [ids] CounterFile, a
  // file in a folder the web server's user may write, where the machine's settings are
  // root's; orvo.ini itself when that key is missing (a site in one file).
  std::string CounterPath;
  std::string AdminPath;      // [paths] Admin, ends with "/"
  std::string DiaryPath;      // [paths] Orvo, ends with "/"
  std::string ScriptUrl;      // the program's address in pages, from [server] Type
  bool RequireLogin = false;  // [security] RequireLogin=1
  bool SeeOther = false;      // [server] SeeOther=1
  MonitorSettings Monitor;
  std::optional<std::string> SiteName;       // [site] Name
  std::string TimeZone;                      // [site] TimeZone
  std::string WorkingDays = "1,2,3,4,5";     // [site] WorkingDays
  std::string WorkingHours = "08:00-18:00";  // [site] WorkingHours
  // Why the file cannot serve requests ("cannot read /etc/orvo.ini: ..."), or empty.
  std::string Problem;
};

SiteConfig ReadSiteConfig(const std::string& iniPath);

// The administration files of a site.
std::string UsersFilePath(const std::string& adminPath);
std::string UsersAlphaFilePath(const std::string& adminPath);
std::string GroupsFilePath(const std::string& adminPath);
std::string GroupsAlphaFilePath(const std::string& adminPath);
