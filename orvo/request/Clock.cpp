/*
 * Converts between the system's local time and the calendar's Date.
 */
#include "orvo/request/Clock.h"

#include <ctime>

Date LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::time_t StartOfDay(const Date& day) {
  std::tm local{};
  local.tm_year = day.Year - 1900;
  local.tm_mon = day.Month - 1;
  local.tm_mday = day.Day;
  // A negative value makes mktime itself determine whether daylight saving applies.
  local.tm_isdst = -1;
  return std::mktime(&local);
}
