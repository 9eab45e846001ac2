// Writing iCalendar files: content lines (escaping, folding), date and time values,
// and the time zone component of a zone of the system's tz database.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "orvo/store/TimeZones.h"
#include "orvo/views/FeedView.h"


// Bytes that are not UTF-8 become U+FFFD, so that the file is valid UTF-8 whatever
// the store holds.
std::string ValidUtf8(const std::string& bytes);
// A TEXT value: "\" ";" "," escaped, every line break (CR LF, LF or CR) as "\n".
std::string ICalText(const std::string& text);
// One content line, CR LF ended, folded so that no line exceeds 75 octets and no
// UTF-8 character is split.
std::string ContentLine(const std::string& nameAndParameters, const std::string& value);

std::string DateValue(int32_t year, int32_t month, int32_t day);  // 20261231
std::string DateTimeValue(const LocalTime& time);                // 20261231T233000
std::string UtcDateTimeValue(std::time_t instant);                // 20261231T233000Z
// A wall-clock time of the zone as the UTC time it is.
std::string UtcValueOfLocal(const std::string& zoneName, const LocalTime& time);

// VTIMEZONE for the zone, with one observance for the offset in force a day before
// first and one for every change of offset until a day after last. Throws DiaryError
// for an unknown zone.
std::string ZoneComponent(const std::string& zoneName, const LocalTime& first, const LocalTime& last);
