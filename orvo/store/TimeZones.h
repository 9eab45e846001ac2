// The zone of the diary's times: names of the system's tz database.
#pragma once

#include <string>

// The machine's own zone: TZ, else /etc/timezone, else the target of /etc/localtime;
// "UTC" when none names one.
std::string ServerZoneName();
// Where the zone's file lies in the tz database (TZDIR, else /usr/share/zoneinfo).
std::string ZoneFilePath(const std::string& zoneName);
// True when the tz database holds the zone (a plain relative name, no "..").
bool KnownZone(const std::string& zoneName);
// The site's zone ([site] TimeZone), or the machine's when the site names none.
std::string SiteZoneName(const std::string& configured);
