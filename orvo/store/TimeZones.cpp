/*
 * Finds the name of the machine's time zone and maps zone names to files of the tz database.
 * ServerZoneName tries its sources in turn and takes a name only if KnownZone accepts it, which
 * opens the file at ZoneFilePath, so TZDIR also decides which names count as known. SiteZoneName
 * returns a configured name without that check.
 */
#include "orvo/store/TimeZones.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace {

std::string ZoneFolder() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && *folder != '\0' ? std::string(folder) + "/" : std::string("/usr/share/zoneinfo/");
}

std::optional<std::string> FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace

std::string ServerZoneName() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    const std::string name = tz[0] == ':' ? tz + 1 : tz;
    if (KnownZone(name)) return name;
  }
  if (const auto name = FirstLine("/etc/timezone"); name && KnownZone(*name)) return *name;
  std::vector<char> target(4096);
  const ssize_t length = readlink("/etc/localtime", target.data(), target.size() - 1);
  if (length > 0) {
    const std::string path(target.data(), static_cast<size_t>(length));
    const size_t at = path.find("zoneinfo/");
    // The 9 is the length of "zoneinfo/": a link to /usr/share/zoneinfo/Europe/Paris gives
    // Europe/Paris.
    if (at != std::string::npos && KnownZone(path.substr(at + 9))) return path.substr(at + 9);
  }
  return "UTC";
}

bool KnownZone(const std::string& zoneName) {
  // The name is appended to the folder as it stands, so its form is checked before a file is
  // opened.
  if (zoneName.empty() || zoneName[0] == '/' || zoneName.find("..") != std::string::npos) return false;
  for (const char c : zoneName) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '_' || c == '-' || c == '+';
    if (!plain) return false;
  }
  std::ifstream file(ZoneFilePath(zoneName), std::ios::binary);
  char magic[4] = {};
  return file.read(magic, 4) && std::string(magic, 4) == "TZif";
}

std::string ZoneFilePath(const std::string& zoneName) { return ZoneFolder() + zoneName; }

std::string SiteZoneName(const std::string& configured) { return configured.empty() ? ServerZoneName() : configured; }
