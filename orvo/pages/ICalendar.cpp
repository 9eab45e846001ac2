/*
 * Builds the text of an iCalendar file piece by piece, each function returning a finished string.
 * Values are formatted or escaped first, then ContentLine joins them to a property name, folds the
 * line and ends it. ZoneComponent drives most of the helpers: it walks the zone's rules over a
 * span of time and has ObservanceBlock write one block for the start and one for each change it
 * finds. Wall-clock times become plain second counts by being read as if they were UTC, which
 * makes day arithmetic simple but is not yet the real instant.
 */
#include "orvo/pages/ICalendar.h"

#include "base/Utf8.h"

#include <cstdio>

#include "base/Errors.h"
#include "orvo/store/ZoneRules.h"

namespace {

// Counted without the closing CR LF.
constexpr size_t MaxLineOctets = 75;

// Length of the UTF-8 sequence starting at text[at], or 0 when it is not valid there.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // tests below.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t lowest = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only codes past U+10FFFF.
  // The lowest code that needs each length is kept for the overlong test at the end.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, lowest = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, lowest = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, lowest = 0x10000;
  else return 0;
  // A character cut off by the end of the text is invalid; this also keeps the loop within the
  // string.
  if (at + length > text.size()) return 0;
  // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2
  // 82 AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // E0 80 80 passes the byte tests but decodes to 0, below 0x800, so it is refused; ED A0 80 gives
  // the surrogate 0xD800 and is refused too.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Pads with zeros to at least width characters, so 7 at width 2 gives "07"; a longer number is not
// cut.
std::string Digits(int64_t value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
  return buffer;
}

// The sign is split off first so that the divisions work on a positive number: -12600 gives
// "-0330". Seconds appear only when there are some: 1172 gives "+001932".
std::string OffsetValue(long seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const long magnitude = seconds < 0 ? -seconds : seconds;
  std::string text = std::string(1, sign) + Digits(magnitude / 3600, 2) + Digits(magnitude / 60 % 60, 2);
  if (magnitude % 60 != 0) text += Digits(magnitude % 60, 2);
  return text;
}

// The first second at which the zone's observance differs from the one at before
// (which differs from the one at after).
std::time_t ChangeBetween(const ZoneRules& zone, std::time_t before, std::time_t after) {
  const ZoneObservance first = zone.At(before);
  // Before keeps the first observance and after a different one, so when they are one second apart
  // after is the onset. A span of one day takes about 17 halvings.
  while (after - before > 1) {
    const std::time_t middle = before + (after - before) / 2;
    if (zone.At(middle) == first) before = middle;
    else after = middle;
  }
  return after;
}

// DTSTART is the wall clock as it stood under the offset before the change, hence offsetFrom and
// not the new offset: an onset at 01:00 UTC coming from +3600 is written as 02:00.
std::string ObservanceBlock(const ZoneObservance& observance, long offsetFrom, std::time_t onset) {
  const std::time_t wall = onset + offsetFrom;
  std::tm local{};
  gmtime_r(&wall, &local);
  const LocalTime start{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  const char* kind = observance.Daylight ? "DAYLIGHT" : "STANDARD";
  std::string block = ContentLine("BEGIN", kind);
  // LocalTime is filled without seconds and DateTimeValue ends in a fixed "00", so the first 13
  // characters, such as "20261231T2330", are kept and the real seconds put after them.
  block += ContentLine("DTSTART", DateTimeValue(start).substr(0, 13) + Digits(local.tm_sec, 2));
  block += ContentLine("TZOFFSETFROM", OffsetValue(offsetFrom));
  block += ContentLine("TZOFFSETTO", OffsetValue(observance.Offset));
  if (!observance.Name.empty()) block += ContentLine("TZNAME", ICalText(ValidUtf8(observance.Name)));
  block += ContentLine("END", kind);
  return block;
}

// std::tm counts years from 1900 and months from 0; the seconds stay zero.
std::tm FieldsOf(const LocalTime& time) {
  std::tm fields{};
  fields.tm_year = time.Year - 1900;
  fields.tm_mon = time.Month - 1;
  fields.tm_mday = time.Day;
  fields.tm_hour = time.Hour;
  fields.tm_min = time.Minute;
  return fields;
}

// Not the real instant unless the zone is at UTC; UtcValueOfLocal hands this count to
// InstantOfLocal for that. The named copy is needed because timegm may rewrite its argument.
std::time_t AsUtc(const LocalTime& time) {
  std::tm fields = FieldsOf(time);
  return timegm(&fields);
}

}  // namespace

// Resumes one byte after a bad one, so a stray E2 82 at the end gives two U+FFFD, while valid
// characters around it survive.
std::string ValidUtf8(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      ++at;
    } else {
      text.append(bytes, at, length);
      at += length;
    }
  }
  return text;
}

std::string ICalText(const std::string& rawText) {
  // Calendar files are UTF-8: NUL and malformed bytes become U+FFFD.
  const std::string text = FirstMalformedUtf8(rawText) == rawText.size() ? rawText : WellFormedUtf8(rawText);
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Escaping in a single pass keeps the added backslashes from being escaped again.
    if (c == '\\' || c == ';' || c == ',') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\r') {
      escaped += "\\n";
      // Skips the LF of a CR LF pair, which would otherwise count as a second break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      // Other control characters are not allowed in a TEXT value.
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Nothing is escaped here: text values have to come through ICalText first. A line of 160 ASCII
// bytes is split into 75, 74 and 11.
std::string ContentLine(const std::string& nameAndParameters, const std::string& value) {
  const std::string line = nameAndParameters + ":" + value;
  std::string folded;
  size_t at = 0;
  size_t room = MaxLineOctets;
  while (line.size() - at > room) {
    // The byte at cut is the first of the next line; if it continues a character, the cut moves
    // back to that character's lead byte.
    size_t cut = at + room;
    while (cut > at && ContinuationByte(line[cut])) --cut;
    folded.append(line, at, cut - at);
    folded += "\r\n ";
    at = cut;
    room = MaxLineOctets - 1;  // the leading blank counts
  }
  folded.append(line, at, std::string::npos);
  folded += "\r\n";
  return folded;
}

std::string DateValue(int32_t year, int32_t month, int32_t day) {
  return Digits(year, 4) + Digits(month, 2) + Digits(day, 2);
}

std::string DateTimeValue(const LocalTime& time) {
  return DateValue(time.Year, time.Month, time.Day) + "T" + Digits(time.Hour, 2) + Digits(time.Minute, 2) + "00";
}

std::string UtcDateTimeValue(std::time_t instant) {
  std::tm fields{};
  gmtime_r(&instant, &fields);
  return DateValue(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday) + "T" + Digits(fields.tm_hour, 2) +
         Digits(fields.tm_min, 2) + Digits(fields.tm_sec, 2) + "Z";
}

std::string UtcValueOfLocal(const std::string& zoneName, const LocalTime& time) {
  return UtcDateTimeValue(ZoneRules::Load(zoneName).InstantOfLocal(AsUtc(time)));
}

std::string ZoneComponent(const std::string& zoneName, const LocalTime& first, const LocalTime& last) {
  if (!KnownZone(zoneName)) throw DiaryError("Unknown time zone " + zoneName);
  constexpr std::time_t Day = 24 * 60 * 60;
  // The wall clock read as UTC is off by the zone's offset, which is less than a day, so two days
  // still leave at least one full day on either side.
  const std::time_t from = AsUtc(first) - 2 * Day;
  const std::time_t to = AsUtc(last) + 2 * Day;

  const ZoneRules zone = ZoneRules::Load(zoneName);
  std::string component = ContentLine("BEGIN", "VTIMEZONE") + ContentLine("TZID", ICalText(zoneName));
  ZoneObservance current = zone.At(from);
  // The opening block marks no change, so its offset before and after are the same.
  component += ObservanceBlock(current, current.Offset, from);
  // Offsets change at most a few times a year: look day by day, then to the second.
  for (std::time_t day = from; day < to;) {
    const std::time_t next = day + Day;
    const ZoneObservance later = zone.At(next);
    if (later == current) {
      day = next;
      continue;
    }
    // Both ends are known to differ here, which ChangeBetween requires.
    const std::time_t onset = ChangeBetween(zone, day, next);
    const ZoneObservance changed = zone.At(onset);
    component += ObservanceBlock(changed, current.Offset, onset);
    current = changed;
    // Goes on from the onset and not from next, so that a second change within the same day is
    // still compared.
    day = onset;
  }
  return component + ContentLine("END", "VTIMEZONE");
}
