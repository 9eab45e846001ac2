/*
 * Tells which offset, name and daylight flag a time zone has at an instant, and turns local wall
 * time into an instant. The data comes from a TZif file, as a table of transitions with an
 * optional rule for the time after it, or from a rule text alone. FromTzif refuses a file without
 * types and FromRule a text without a rule, so At can take empty types_ to mean that rule_ is set.
 * At chooses between table and rule, and InstantOfLocal works purely by asking At.
 */
#include "orvo/store/ZoneRules.h"

#include <algorithm>
#include <cstring>

#include "base/Errors.h"
#include "base/Files.h"
#include "orvo/store/TimeZones.h"

namespace {

constexpr int64_t SecondsPerDay = 24 * 60 * 60;

// Reads the fields of a TZif file front to back.
class TzifReader {
 public:
  // Both strings are held by reference and must outlive the reader.
  TzifReader(const std::string& bytes, const std::string& zoneName) : bytes_(bytes), zoneName_(zoneName) {}
  // Numbers are stored with the highest byte first. The 4-byte case is narrowed before widening so
  // that the sign survives: FF FF F1 F0 becomes -3600, not 4294963696.
  int64_t Signed(size_t width) {
    Need(width);
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += width;
    if (width == 4) return static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int64_t>(value);
  }
  uint8_t Byte() {
    Need(1);
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  std::string Text(size_t length) {
    Need(length);
    std::string text = bytes_.substr(at_, length);
    at_ += length;
    return text;
  }
  void Skip(size_t length) {
    Need(length);
    at_ += length;
  }
  // Each counted item takes at least one byte, so a count above the file's size cannot be true.
  // Refusing it here keeps the loops in FromTzif and the products in SkipBlock in proportion to
  // the file.
  size_t Count() {
    const int64_t count = Signed(4);
    if (count < 0 || static_cast<uint64_t>(count) > bytes_.size()) Malformed();
    return static_cast<size_t>(count);
  }
  std::string Rest() const { return bytes_.substr(at_); }
  [[noreturn]] void Malformed() const { throw DiaryError("Malformed time zone file of " + zoneName_); }

 private:
  // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + length could for a
  // huge length.
  void Need(size_t length) const {
    if (bytes_.size() - at_ < length) Malformed();
  }
  const std::string& bytes_;
  const std::string& zoneName_;
  size_t at_ = 0;
};

struct Header {
  char Version = 0;
  size_t IsUtCount, IsStdCount, LeapCount, TransitionCount, TypeCount, CharCount;
};

// The counts must be read in exactly this order, which is the order in the file; the 15 skipped
// bytes are reserved by the format.
Header ReadHeader(TzifReader& in) {
  if (in.Text(4) != "TZif") in.Malformed();
  Header header;
  header.Version = static_cast<char>(in.Byte());
  in.Skip(15);
  header.IsUtCount = in.Count();
  header.IsStdCount = in.Count();
  header.LeapCount = in.Count();
  header.TransitionCount = in.Count();
  header.TypeCount = in.Count();
  header.CharCount = in.Count();
  return header;
}

// A transition takes its time plus one type byte, a type 6 bytes, and a leap second its time plus
// a 4-byte correction. With 4-byte times, 10 transitions, 2 types and 8 name characters make 50 +
// 12 + 8 = 70 bytes.
void SkipBlock(TzifReader& in, const Header& header, size_t timeWidth) {
  in.Skip(header.TransitionCount * (timeWidth + 1) + header.TypeCount * 6 + header.CharCount +
          header.LeapCount * (timeWidth + 4) + header.IsStdCount + header.IsUtCount);
}

// --- Rules as TZ and the footer of a TZif file write them ---

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Up to three numbers "h[:m[:s]]" as the C library reads them: false when none is there.
bool ReadClock(const char*& at, long& hours, long& minutes, long& seconds) {
  // Leaves value alone when no digit is there, so the caller's default stands. The cap stops a
  // long row of digits from overflowing.
  const auto number = [&](long& value) {
    if (!IsDigit(*at)) return false;
    value = 0;
    while (IsDigit(*at)) value = std::min(value * 10 + (*at++ - '0'), 100000L);
    return true;
  };
  if (!number(hours)) return false;
  // The colon is consumed only if a digit follows; otherwise it is left for the caller to judge.
  if (at[0] == ':' && IsDigit(at[1])) {
    ++at;
    number(minutes);
    if (at[0] == ':' && IsDigit(at[1])) {
      ++at;
      number(seconds);
    }
  }
  return true;
}

// "CET", or "<+03>" with digits and signs.
bool ReadName(const char*& at, std::string& name) {
  // The position moves only on success, so ParseRule can return what it has when no second name
  // follows. The brackets of "<+03>" are not part of the stored name.
  const char* end = at;
  while (IsLetter(*end)) ++end;
  if (end - at >= 3) {
    name.assign(at, end);
    at = end;
    return true;
  }
  if (*at != '<') return false;
  const char* start = at + 1;
  end = start;
  while (IsLetter(*end) || IsDigit(*end) || *end == '+' || *end == '-') ++end;
  if (*end != '>' || end - start < 3) return false;
  name.assign(start, end);
  at = end + 1;
  return true;
}

// An offset west of UTC as written ("-1", "5", "3:30"), turned east.
bool ReadOffset(const char*& at, long& east) {
  long sign = -1;
  if (*at == '+' || *at == '-') sign = *at++ == '-' ? 1 : -1;
  long hours = 0, minutes = 0, seconds = 0;
  if (!ReadClock(at, hours, minutes, seconds)) return false;
  // "-5:30" gives +19800 and "5" gives -18000. Parts that are too large are cut to 24 hours, 59
  // minutes or 59 seconds, not refused.
  east = sign * (std::min(seconds, 59L) + std::min(minutes, 59L) * 60 + std::min(hours, 24L) * 3600);
  return true;
}

bool ReadChange(const char*& at, ZoneRules::Change& change, bool toSummer) {
  using Form = ZoneRules::Change::Form;
  if (*at == ',') ++at;
  if (*at == 'J' || IsDigit(*at)) {
    change.Kind = *at == 'J' ? Form::JulianNoLeap : Form::DayOfYear;
    if (*at == 'J' && !IsDigit(*++at)) return false;
    long day = 0;
    while (IsDigit(*at)) day = std::min(day * 10 + (*at++ - '0'), 1000L);
    // "J" days run from 1 to 365 and plain days from 0 to 365, so J0 is refused while 0 is 1
    // January.
    if (day > 365 || (change.Kind == Form::JulianNoLeap && day == 0)) return false;
    change.Day = static_cast<int>(day);
  } else if (*at == 'M') {
    int month = 0, week = 0, weekday = 0, used = 0;
    if (std::sscanf(at, "M%d.%d.%d%n", &month, &week, &weekday, &used) != 3 || month < 1 || month > 12 || week < 1 ||
        week > 5 || weekday < 0 || weekday > 6)
      return false;
    // In this form Day holds the weekday, with 0 for Sunday: "M10.5.0" is stored as weekday 0,
    // week 5, month 10.
    change = {Form::MonthWeekDay, weekday, week, month, 0};
    at += used;
  } else if (*at == '\0') {
    // No dates given: the United States' rule.
    change = toSummer ? ZoneRules::Change{Form::MonthWeekDay, 0, 2, 3, 0} : ZoneRules::Change{Form::MonthWeekDay, 0, 1, 11, 0};
  } else {
    return false;
  }
  if (*at != '\0' && *at != '/' && *at != ',') return false;
  // A change without a time happens at 02:00 local time. After "/" the time may be negative: "/-1"
  // gives -3600, which is 23:00 on the day before.
  change.Seconds = 2 * 3600;
  if (*at == '/') {
    ++at;
    if (*at == '\0') return false;
    const bool negative = *at == '-';
    at += negative;
    long hours = 2, minutes = 0, seconds = 0;
    ReadClock(at, hours, minutes, seconds);
    change.Seconds = (negative ? -1 : 1) * (seconds + minutes * 60 + hours * 3600);
  }
  return true;
}

std::optional<ZoneRules::Rule> ParseRule(const std::string& text) {
  ZoneRules::Rule rule;
  const char* at = text.c_str();
  if (!ReadName(at, rule.Standard.Name) || !ReadOffset(at, rule.Standard.Offset)) return std::nullopt;
  // Starting from a copy means that a rule without summer time answers the same on either side of
  // ByRule's choice.
  rule.Summer = rule.Standard;
  if (*at == '\0') return rule;
  if (!ReadName(at, rule.Summer.Name)) return rule;
  rule.Summer.Daylight = true;
  // The usual text "CET-1CEST,M3.5.0,M10.5.0/3" gives no summer offset, so CEST gets 3600 + 3600 =
  // 7200.
  if (!ReadOffset(at, rule.Summer.Offset)) rule.Summer.Offset = rule.Standard.Offset + 3600;
  // Changes that do not parse leave both on one day: summer time never starts.
  ZoneRules::Change toSummer, toStandard;
  if (ReadChange(at, toSummer, true) && ReadChange(at, toStandard, false)) {
    rule.ToSummer = toSummer;
    rule.ToStandard = toStandard;
  } else {
    rule.ToSummer = rule.ToStandard = {};
  }
  return rule;
}

bool IsLeap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days before each month, and the month's own length after it.
constexpr int DaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                   {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// 1 January of year, 00:00 UTC; years up to 1970 count from 1970 itself, as the C library does.
int64_t YearStart(int64_t year) {
  if (year <= 1970) return 0;
  // Adds the leap days of the years before this one. For 2024 that is 54 * 365 + 13 - 1 + 1 =
  // 19723 days.
  const int64_t days = (year - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) - ((year - 1) / 100 - 1970 / 100) +
                       ((year - 1) / 400 - 1970 / 400);
  return days * SecondsPerDay;
}

// The instant of the change in year; offset is the one in force until it.
int64_t ChangeInstant(const ZoneRules::Change& change, int64_t year, long offset) {
  using Form = ZoneRules::Change::Form;
  int64_t day = 0;
  const bool leap = IsLeap(year);
  switch (change.Kind) {
    case Form::JulianNoLeap:
      // A "J" day never counts 29 February, so J60 is 1 March every year: day index 59 normally,
      // 60 in a leap year.
      day = change.Day - 1 + (change.Day >= 60 && leap ? 1 : 0);
      break;
    case Form::DayOfYear:
      day = change.Day;
      break;
    case Form::MonthWeekDay: {
      const int* before = DaysBefore[leap ? 1 : 0];
      // Zeller's congruence: the weekday of the month's first day (0 = Sunday).
      const int64_t m1 = (change.Month + 9) % 12 + 1;
      const int64_t yy0 = change.Month <= 2 ? year - 1 : year;
      const int64_t yy1 = yy0 / 100, yy2 = yy0 % 100;
      int64_t weekday = ((26 * m1 - 2) / 10 + 1 + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
      if (weekday < 0) weekday += 7;
      // Finds the first wanted weekday, counted from 0, then moves on by weeks without leaving the
      // month, so week 5 means the last one. For M10.5.0 in 2024 the month starts on a Tuesday
      // (2): 0 - 2 + 7 = 5, then 12, 19 and 26, and 33 would be too far. Index 26 is 27 October.
      int64_t dayOfMonth = change.Day - weekday;
      if (dayOfMonth < 0) dayOfMonth += 7;
      const int length = before[change.Month] - before[change.Month - 1];
      for (int week = 1; week < change.Week && dayOfMonth + 7 < length; ++week) dayOfMonth += 7;
      day = before[change.Month - 1] + dayOfMonth;
      break;
    }
  }
  return YearStart(year) + day * SecondsPerDay - offset + change.Seconds;
}

int64_t UtcYearOf(std::time_t instant) {
  std::tm fields{};
  gmtime_r(&instant, &fields);
  return fields.tm_year + 1900LL;
}

}  // namespace

ZoneRules ZoneRules::Load(const std::string& zoneName) {
  if (!KnownZone(zoneName)) throw DiaryError("Unknown time zone " + zoneName);
  const auto bytes = ReadWholeFile(ZoneFilePath(zoneName), AtLink::Follow);
  if (!bytes) throw DiaryError("Unknown time zone " + zoneName);
  return FromTzif(*bytes, zoneName);
}

ZoneRules ZoneRules::FromTzif(const std::string& bytes, const std::string& zoneName) {
  TzifReader in(bytes, zoneName);
  Header header = ReadHeader(in);
  size_t timeWidth = 4;
  // Version 1 files have a zero byte here, which compares below '2', and contain just the first
  // block.
  if (header.Version >= '2') {
    // The second block repeats the first with 64-bit times, and a rule follows it.
    SkipBlock(in, header, 4);
    header = ReadHeader(in);
    timeWidth = 8;
  }
  if (header.TypeCount == 0) in.Malformed();
  ZoneRules zone;
  for (size_t i = 0; i < header.TransitionCount; ++i) zone.transitions_.push_back(in.Signed(timeWidth));
  for (size_t i = 0; i < header.TransitionCount; ++i) {
    zone.typeOfTransition_.push_back(in.Byte());
    // Checked once here, because At uses these numbers as indexes without a further check.
    if (zone.typeOfTransition_.back() >= header.TypeCount) in.Malformed();
  }
  std::vector<uint8_t> nameAt;
  for (size_t i = 0; i < header.TypeCount; ++i) {
    ZoneObservance type;
    type.Offset = static_cast<long>(in.Signed(4));
    type.Daylight = in.Byte() != 0;
    // The names come after all the types in the file, so each type's position in them is kept
    // until they are read.
    nameAt.push_back(in.Byte());
    zone.types_.push_back(type);
  }
  const std::string names = in.Text(header.CharCount);
  for (size_t i = 0; i < header.TypeCount; ++i) {
    if (nameAt[i] >= names.size()) in.Malformed();
    // Copies up to the next zero byte: in "CET", zero, "CEST", zero, position 4 gives "CEST".
    zone.types_[i].Name = names.c_str() + nameAt[i];
  }
  in.Skip(header.LeapCount * (timeWidth + 4) + header.IsStdCount + header.IsUtCount);
  if (timeWidth == 8) {
    const std::string rest = in.Rest();
    // The search starts at 1 to pass the newline that opens the footer. An empty footer, or one
    // that does not parse, leaves rule_ unset, and At then keeps the last transition's type.
    const size_t end = rest.find('\n', 1);
    if (rest.size() > 1 && rest[0] == '\n' && end != std::string::npos && end > 1)
      zone.rule_ = ParseRule(rest.substr(1, end - 1));
  }
  return zone;
}

ZoneRules ZoneRules::FromRule(const std::string& text) {
  ZoneRules zone;
  zone.rule_ = ParseRule(text);
  if (!zone.rule_) throw DiaryError("Not a time zone rule: " + text);
  return zone;
}

ZoneObservance ZoneRules::BeforeFirstTransition() const {
  // The first type that is not summer time, or the very first when all are.
  const auto standard = std::find_if(types_.begin(), types_.end(), [](const ZoneObservance& type) { return !type.Daylight; });
  return standard != types_.end() ? *standard : types_.front();
}

ZoneObservance ZoneRules::ByRule(std::time_t instant) const {
  const int64_t year = UtcYearOf(instant);
  // Each change is written in the clock time it ends, so the start of summer time uses the
  // standard offset and its end the summer offset.
  const int64_t toSummer = ChangeInstant(rule_->ToSummer, year, rule_->Standard.Offset);
  const int64_t toStandard = ChangeInstant(rule_->ToStandard, year, rule_->Summer.Offset);
  // Southern zones: summer time spans the turn of the year.
  const bool summer = toSummer > toStandard ? (instant < toStandard || instant >= toSummer)
                                            : (instant >= toSummer && instant < toStandard);
  return summer ? rule_->Summer : rule_->Standard;
}

ZoneObservance ZoneRules::At(std::time_t instant) const {
  if (types_.empty()) return ByRule(instant);
  if (transitions_.empty() || instant < transitions_.front()) return BeforeFirstTransition();
  if (instant >= transitions_.back() && rule_) return ByRule(instant);
  // The type of the last transition at or before the instant.
  const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), static_cast<int64_t>(instant));
  // The index is at least 0, since instants before the first transition have already returned.
  return types_[typeOfTransition_[static_cast<size_t>(after - transitions_.begin()) - 1]];
}

std::time_t ZoneRules::InstantOfLocal(std::time_t wall) const {
  // Offsets lie within a day of UTC, and a change moves the clocks by hours: a day
  // before and after the wall time lie outside any change that concerns it.
  const long before = At(wall - SecondsPerDay).Offset;
  const long after = At(wall + SecondsPerDay).Offset;
  // The earlier offset is tried first, which settles times that occur twice. On 27 October 2024 in
  // a CET/CEST zone, 02:30 is tried with 7200, giving 00:30 UTC, where 7200 still holds; so the
  // first of the two is returned.
  if (At(wall - before).Offset == before) return wall - before;
  if (At(wall - after).Offset == after) return wall - after;
  // On 31 March 2024 in such a zone, 02:30 fits neither offset. Taking off the earlier 3600 gives
  // 01:30 UTC, which the clocks show as 03:30.
  return wall - before;  // skipped by the clocks
}
