// The rules of one zone of the system's tz database, read from its TZif file: the
// offset, daylight flag and abbreviation in force at any instant, and the instant a
// wall-clock time of the zone stands for. Read without touching the process's TZ, and
// answering exactly as the C library's localtime does for the same zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct ZoneObservance {
  long Offset = 0;  // seconds east of UTC
  bool Daylight = false;
  std::string Name;  // the abbreviation, such as "CEST"
  bool operator==(const ZoneObservance&) const = default;
};

class ZoneRules {
 public:
  // Throws DiaryError for a zone the database does not hold or a file it cannot read.
  static ZoneRules Load(const std::string& zoneName);
  // From the bytes of a TZif file (version 1 to 4); throws DiaryError for malformed ones.
  static ZoneRules FromTzif(const std::string& bytes, const std::string& zoneName);
  // From a rule alone, as TZ may hold one ("CET-1CEST,M3.5.0,M10.5.0/3"); throws
  // DiaryError when it is not one.
  static ZoneRules FromRule(const std::string& rule);

  ZoneObservance At(std::time_t instant) const;
  // The instant of a wall-clock time given as seconds since 1970 read as if UTC. A time
  // that occurs twice (clocks going back) is its first occurrence; one that the clocks
  // skip is read with the offset in force before the skip.
  std::time_t InstantOfLocal(std::time_t wall) const;

  // The rule for times after the last transition.
  struct Change {
    enum class Form { JulianNoLeap, DayOfYear, MonthWeekDay } Kind = Form::DayOfYear;
    int Day = 0, Week = 0, Month = 0;
    long Seconds = 0;  // local time of the change, in the offset it ends
  };
  struct Rule {
    ZoneObservance Standard;
    ZoneObservance Summer;  // the same as Standard for a zone without summer time
    Change ToSummer, ToStandard;
  };

 private:
  std::vector<int64_t> transitions_;
  std::vector<uint8_t> typeOfTransition_;
  std::vector<ZoneObservance> types_;
  std::optional<Rule> rule_;

  ZoneObservance ByRule(std::time_t instant) const;
  ZoneObservance BeforeFirstTransition() const;
};
