// Writes store files for the day and week page tests exactly as the store lays them
// out: year files of 366 days x 96 quarter hours (4 bits each), text files named by
// year and slot index (or day index), and participants files.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Harness.h"
#include "support/YearFileBytes.h"

namespace views_test {

// Requests a calendar view ("Day" or "Week") as user 7 and answers the page written
// (page: "day.htm" or "week.htm"); any other answer fails the test with the error code.
inline std::string RequestView(AdminSite& site, const std::string& view, const std::string& page,
                               const std::string& query) {
  const RunResult result = site.Get("view=" + view + "&userid=7&" + query);
  const std::string path = "diary/7/" + page;
  EXPECT_EQ(result.Out, Location("/" + path))
      << "query: " << query << "\nerrorcode: "
      << (site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "");
  return site.Exists(path) ? site.ReadFile(path) : "";
}

inline const std::array<const char*, 12> MonthName = {"January", "February", "March",     "April",
                                                       "May",     "June",     "July",      "August",
                                                       "September", "October", "November", "December"};

inline bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr uint8_t StartMark = 0xC;
constexpr uint8_t ContinuationMark = 0x4;
constexpr uint8_t NoteMark = 0x1;

class Store {
 public:
  explicit Store(AdminSite& site) : site_(site) {}

  // An appointment of owner starting at daySlot of the date, length counted slots; the
  // run crosses days and years and passes over the absent 29 February.
  void Appointment(int32_t owner, int year, int month, int day, int daySlot, int length, int32_t entryId,
                   const std::string& text) {
    const int first = SlotIndex(month, day, daySlot);
    Mark(owner, year, first, StartMark);
    site_.WriteFile(Folder(owner) + std::to_string(year) + "_" + std::to_string(first) + "_" +
                        std::to_string(entryId) + ".appt",
                    text);
    int y = year, n = first, counted = 1;
    while (counted < length) {
      if (++n == 35136) {
        n = 0;
        ++y;
      }
      Mark(owner, y, n, ContinuationMark);
      if (Leap(y) || n / 96 != 59) ++counted;
    }
  }

  void TimedNote(int32_t owner, int year, int month, int day, int daySlot, int32_t entryId, const std::string& text) {
    const int n = SlotIndex(month, day, daySlot);
    Mark(owner, year, n, NoteMark);
    site_.WriteFile(Folder(owner) + std::to_string(year) + "_" + std::to_string(n) + "_" + std::to_string(entryId) +
                        ".note",
                    text);
  }

  void DayNote(int32_t owner, int year, int month, int day, int32_t entryId, const std::string& text) {
    site_.WriteFile(Folder(owner) + std::to_string(year) + "_day_" + std::to_string(DayIndex(month, day)) + "_" +
                        std::to_string(entryId) + ".note",
                    text);
  }

  void Participants(int32_t entryId, const std::vector<int32_t>& ids) {
    site_.WriteFile("diary/entry_" + std::to_string(entryId) + ".data", EncodeIds(ids));
  }

 private:
  AdminSite& site_;

  static std::string Folder(int32_t owner) { return "diary/" + std::to_string(owner) + "/"; }

  void Mark(int32_t owner, int year, int slotIndex, uint8_t mark) {
    const std::string name = Folder(owner) + "year" + std::to_string(year) + ".bin";
    std::string bytes = site_.Exists(name) ? site_.ReadFile(name) : std::string(17568, '\0');
    uint8_t& byte = reinterpret_cast<uint8_t&>(bytes[static_cast<size_t>(slotIndex / 2)]);
    byte |= slotIndex % 2 == 0 ? static_cast<uint8_t>(mark << 4) : mark;
    site_.WriteFile(name, bytes);
  }
};

// Today as the program names it: year and day in decimal, the month's English name.
struct TodayDate {
  std::string Year, Month, Day;
  int Weekday;  // 1 = Monday .. 7 = Sunday
};

inline TodayDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {std::to_string(local.tm_year + 1900), MonthName[static_cast<size_t>(local.tm_mon)],
          std::to_string(local.tm_mday), local.tm_wday == 0 ? 7 : local.tm_wday};
}

// The page as written: each template line that is not empty, ended by CR LF.
inline std::string PageLines(const std::vector<std::string>& lines) {
  std::string page;
  for (const std::string& line : lines) page += line + "\r\n";
  return page;
}

}  // namespace views_test
