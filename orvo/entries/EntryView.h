#pragma once

#include <cstdint>
#include <string>

void RenderAppointmentForm();

// Form texts of a start slot and a duration in slots; the note form shares the start.
std::string StartHoursText(int32_t slot);      // "00" when slot <= 0, else two or more digits
std::string StartMinutesText(int32_t slot);    // "00", "15", "30" or "45"
std::string DurationDaysText(int32_t slots);   // "0" when slots <= 0
std::string DurationHoursText(int32_t slots);  // "0" when slots <= 0
std::string DurationMinutesText(int32_t slots);  // "0", "15", "30" or "45"
