// The configuration read from orvo.ini at start.
#pragma once

#include <cstdint>
#include <string>

extern std::string OrvoIniPath;     // ORVO_INI, else /etc/orvo.ini
extern std::string AdminPath;       // [paths] Admin, ends with "/"
extern std::string DiaryPath;       // [paths] Orvo, ends with "/"
extern std::string ServerType;      // [server] Type
extern std::string DiaryScriptUrl;  // from ServerType
extern std::string UsersFile;       // AdminPath + "users.data"
extern std::string UsersAlphaFile;  // AdminPath + "users_alpha.data"
extern std::string GroupsFile;      // AdminPath + "groups.data"
extern std::string GroupsAlphaFile; // AdminPath + "groups_alpha.data"
extern bool RequireLogin;           // [security] RequireLogin=1
extern bool SeeOtherStatus;         // [server] SeeOther=1

struct tMonitorSettings {
  std::string Socket;       // [monitor] Socket; default AdminPath + "diarymon.sock"
  std::string Program;      // [monitor] Program; default diarymon beside orvo
  int32_t WaitSeconds = 30; // [monitor] WaitSeconds
  // [monitor] LingerSeconds (default DefaultLingerSeconds): how long a monitor started
  // on demand stays after falling idle, so that a burst of writes finds it running.
  int32_t LingerSeconds = 0;
  int32_t IdleSeconds = 10; // [monitor] IdleSeconds: the monitor closes connections idle this long
  std::string StoreLock;    // AdminPath + "store.lock": the kernel lock every store writer holds
};
inline constexpr int32_t DefaultLingerSeconds = 180;
extern tMonitorSettings MonitorSettings;

void LoadConfiguration();
