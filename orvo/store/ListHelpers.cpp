/*
 * Hands out entry ids from the LastEntry value of an ini file, and turns slots into clock times
 * and names into first-last order. A writer builds an EntryCounter, asks NextId for the first free
 * id and then calls Write with the last id it took, since NextId alone reserves nothing.
 */
#include "orvo/store/ListHelpers.h"

#include <limits>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Numbers.h"
#include "orvo/store/FileOps.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/TimeGrid.h"

int32_t ReadLastEntry(const std::string& iniPath) { return IniReadIntegerStrict(iniPath, "ids", "LastEntry", 0); }

namespace {

// A counter staged earlier in the open batch is not on disk yet; reading the file instead would
// give its ids out again.
IniFile CounterFile(const FileCache& files, const std::string& iniPath) {
  const std::optional<std::string> staged = files.StagedContent(iniPath);
  return staged ? IniFile::OfText(*staged) : IniFile::ReadStrict(iniPath);
}

}  // namespace

EntryCounter::EntryCounter(FileCache& files, const std::string& iniPath)
    : files_(files),
      iniPath_(iniPath),
      file_(CounterFile(files, iniPath)),
      last_(file_.Integer("ids", "LastEntry", 0)) {}

int32_t EntryCounter::NextId(int64_t count) const {
  // Added in 64 bits so that the sum cannot overflow: with last_ at 2147483646, a count of 1
  // passes and a count of 2 throws.
  if (int64_t{last_} + count > std::numeric_limits<int32_t>::max())
    throw DiaryError("The entry id counter LastEntry=" + NumberText(last_) + " has no room for " + NumberText(count) +
                     " more entries: it would pass the largest entry id " +
                     NumberText(std::numeric_limits<int32_t>::max()));
  return last_ + 1;
}

void EntryCounter::Write(int32_t value) {
  file_.Set("ids", "LastEntry", NumberText(value));
  files_.WriteCounterFile(iniPath_, file_.Text());
  // Reached only when the write did not throw, so after a failure NextId still counts from the old
  // value.
  last_ = value;
}

std::string SlotTimeText(int32_t daySlot) {
  const int32_t minutes = daySlot * MinutesPerSlot;
  auto twoDigits = [](int32_t value) {
    std::string text = value < 10 ? "0" : "";
    text += NumberText(value);
    return text;
  };
  return twoDigits(minutes / MinutesPerHour) + ":" + twoDigits(minutes % MinutesPerHour);
}

void SwapNameOrder(std::string& name) {
  const size_t comma = name.find(',');
  if (comma == std::string::npos) return;
  // Blanks after the comma are skipped, however many there are ("Berg,Anna" keeps its A).
  const size_t first = name.find_first_not_of(' ', comma + 1);
  const std::string last = name.substr(0, comma);
  // "Berg, Anna" becomes "Anna Berg"; "Berg," has nothing after the comma and becomes "Berg".
  name = first == std::string::npos ? last : name.substr(first) + " " + last;
}
