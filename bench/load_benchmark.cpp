// Loading a week of entries for many participants, the way a week page does: the cost
// should follow participants x (folder listing + year file), not entries x folder size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/Loading.h"
#include "orvo/store/StoreLayout.h"
#include "orvo/calendar/Dates.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t Year = 1999;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A store of participants 1..participants, each with entries spread over the year:
// four in five are appointments of an hour, the rest timed notes.
class Store {
 public:
  Store(int participants, int entries) {
    root_ = fs::temp_directory_path() / ("orvo-bench-" + std::to_string(getpid()) + "-" +
                                         std::to_string(participants) + "-" + std::to_string(entries));
    fs::create_directories(root_ / "admin");
    fs::create_directories(root_ / "diary");
    site.DiaryPath = (root_ / "diary").string() + "/";
    site.AdminPath = (root_ / "admin").string() + "/";
    int32_t entryId = 0;
    for (int32_t p = 1; p <= participants; ++p) {
      const std::string folder = site.DiaryPath + std::to_string(p) + "/";
      fs::create_directories(folder);
      std::string year(YearFileSize, '\0');
      for (int32_t k = 0; k < entries; ++k) {
        const int32_t day = (k * 7) % 365;  // day index in a year that is not a leap year
        const int32_t dayIndex = day >= 59 ? day + 1 : day;
        const int32_t daySlot = 4 + (8 * ((k * 7) / 365 + k / 365)) % 88;
        const int32_t slot = dayIndex * SlotsPerDay + daySlot;
        const std::string id = std::to_string(++entryId);
        if (k % 5 == 4) {
          SetSlotMark(year, PositionOfSlot(slot), SlotMark::Note);
          Write(folder + TimedNoteFileName(std::to_string(Year), slot, id), "note " + id);
        } else {
          SetSlotMark(year, PositionOfSlot(slot), SlotMark::Start);
          for (int32_t i = 1; i < 4; ++i) SetSlotMark(year, PositionOfSlot(slot + i), SlotMark::Continuation);
          Write(folder + AppointmentFileName(std::to_string(Year), slot, id), "appointment " + id);
        }
      }
      Write(folder + "year" + std::to_string(Year) + ".bin", year);
      if (!userList_.empty()) userList_ += ",";
      userList_ += std::to_string(p);
    }
  }
  ~Store() { fs::remove_all(root_); }

  SiteConfig site;
  const std::string& UserList() const { return userList_; }

 private:
  fs::path root_;
  std::string userList_;
};

// One request: a fresh process has no cached listings or files.
void LoadWeek(benchmark::State& state) {
  const int participants = static_cast<int>(state.range(0));
  const int entries = static_cast<int>(state.range(1));
  Store store(participants, entries);
  size_t nodes = 0;
  for (auto _ : state) {
    FileCache files;
    Date day{Year, 3, 1};
    nodes = 0;
    for (int d = 0; d < 7; ++d) {
      SlotLists lists;
      LoadDayEntries(store.site, files, lists, day, IdList(store.UserList()), IdList("0"));
      for (const SlotList& list : lists) nodes += list.size();
      StepForward(day, 1);
    }
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["participants"] = participants;
  state.counters["entries_each"] = entries;
  state.counters["nodes_in_week"] = static_cast<double>(nodes);
  state.counters["us_per_participant"] =
      benchmark::Counter(static_cast<double>(participants), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(LoadWeek)
    ->ArgsProduct({{5, 10, 20, 40}, {500}})
    ->ArgsProduct({{20}, {100, 500, 2000, 5000}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
