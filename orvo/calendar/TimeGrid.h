// The store's time grid: quarter-hour slots, a fixed 366-day year layout and how the
// slots are packed into a year file. Each constant is derived from the ones above it.
#pragma once

#include <cstdint>

inline constexpr int32_t MinutesPerHour = 60;
inline constexpr int32_t MinutesPerSlot = 15;
inline constexpr int32_t SlotsPerHour = MinutesPerHour / MinutesPerSlot;
inline constexpr int32_t HoursPerDay = 24;
inline constexpr int32_t SlotsPerDay = HoursPerDay * SlotsPerHour;
inline constexpr int32_t MinutesPerDay = HoursPerDay * MinutesPerHour;

// Every year is laid out with 29 February, so a date's place never depends on the year.
inline constexpr int32_t LayoutDaysPerYear = 366;
inline constexpr int32_t SlotsPerYear = LayoutDaysPerYear * SlotsPerDay;
// 29 February follows the 31 days of January and 28 of February.
inline constexpr int32_t LeapDayIndex = 31 + 28;
inline constexpr int32_t LeapDayFirstSlot = LeapDayIndex * SlotsPerDay;
inline constexpr int32_t LeapDayEndSlot = LeapDayFirstSlot + SlotsPerDay;

// A year file holds one 4-bit mark per slot, two slots a byte; a day file one byte a day.
inline constexpr int32_t SlotsPerByte = 2;
inline constexpr int32_t YearFileSize = SlotsPerYear / SlotsPerByte;
inline constexpr int32_t DayFileSize = LayoutDaysPerYear;

static_assert(SlotsPerDay == 96 && SlotsPerYear == 35136 && YearFileSize == 17568 && LeapDayFirstSlot == 5664);
