// Today's date from the system clock, in the local time zone. Only main asks; everything
// below is given the date.
#pragma once

#include "orvo/calendar/Dates.h"

Date LocalToday();

#include <ctime>

// Midnight at the start of day, local time.
std::time_t StartOfDay(const Date& day);
