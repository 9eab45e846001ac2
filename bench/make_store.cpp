// Fills a site's diary folder with the store of a team that has used the diary for
// some years: each participant about ENTRIES entries a year, four in five appointments
// of an hour between 08:00 and 17:00, the rest timed notes; evenings stay free.
//
//   make_store DIARY_DIR PARTICIPANTS LAST_YEAR YEARS ENTRIES
//
// Prints the last entry id handed out. Participants files are written for the last
// year only: the views read them for the entries they show, and older years only fill
// the folders.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "base/AdminRecords.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/calendar/Dates.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) {
    std::cerr << "make_store: cannot write " << path << "\n";
    std::exit(1);
  }
}

// Day index in the 366-day layout of the k-th of n days spread over a year.
int32_t DayIndex(int32_t year, int32_t k, int32_t entries) {
  const int32_t day = static_cast<int32_t>(static_cast<int64_t>(k) * 365 / entries);
  return (!LeapYear(year) && day >= 59) ? day + 1 : day;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: make_store DIARY_DIR PARTICIPANTS LAST_YEAR YEARS ENTRIES\n";
    return 2;
  }
  const std::string diary = std::string(argv[1]) + "/";
  const int32_t participants = std::atoi(argv[2]);
  const int32_t lastYear = std::atoi(argv[3]);
  const int32_t years = std::atoi(argv[4]);
  const int32_t entries = std::atoi(argv[5]);
  int32_t entryId = 0;
  for (int32_t year = lastYear - years + 1; year <= lastYear; ++year) {
    const std::string yearText = std::to_string(year);
    for (int32_t p = 1; p <= participants; ++p) {
      const std::string folder = diary + std::to_string(p) + "/";
      std::string marks(YearFileSize, '\0');
      for (int32_t k = 0; k < entries; ++k) {
        // At most three entries share a day; k mod 3 keeps them apart.
        const int32_t slot = DayIndex(year, k, entries) * SlotsPerDay + 32 + (k % 3) * 12 + (p % 4);
        const std::string id = std::to_string(++entryId);
        if (k % 5 == 4) {
          SetSlotMark(marks, PositionOfSlot(slot), SlotMark::Note);
          Write(folder + TimedNoteFileName(yearText, slot, id), "Note " + id);
        } else {
          SetSlotMark(marks, PositionOfSlot(slot), SlotMark::Start);
          for (int32_t i = 1; i < 4; ++i) SetSlotMark(marks, PositionOfSlot(slot + i), SlotMark::Continuation);
          Write(folder + AppointmentFileName(yearText, slot, id), "Meeting " + id);
        }
        if (year == lastYear) Write(diary + "entry_" + id + ".data", EncodeIdFile({p}));
      }
      Write(folder + "year" + yearText + ".bin", marks);
      Write(folder + "day" + yearText + ".bin", std::string(DayFileSize, '\0'));
    }
  }
  std::cout << entryId << "\n";
  return 0;
}
