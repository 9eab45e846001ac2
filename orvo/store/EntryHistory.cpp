/*
 * Maps an entry's edit history to the bytes of a small file beside its participants file, and
 * back. Writes pass the Entry step to the cache, so with a batch open the file is only staged
 * until the batch commits.
 */
#include "orvo/store/EntryHistory.h"

#include "base/AdminRecords.h"

std::string EntryHistoryPath(const std::string& diaryPath, const std::string& entryIdText) {
  return diaryPath + "entry_" + entryIdText + ".first";
}

EntryHistory DecodeEntryHistory(const std::optional<std::string>& bytes, int32_t entryId) {
  if (!bytes) return {entryId, 0};
  const std::vector<int32_t> numbers = DecodeIdFile(*bytes);
  // For entry 9, {5, 2} is taken as read, while {12, 1}, {0, 1} or a wrong count of numbers gives
  // {9, 0}.
  if (numbers.size() != 2 || numbers[0] <= 0 || numbers[0] > entryId || numbers[1] < 0) return {entryId, 0};
  return {numbers[0], numbers[1]};
}

std::string EncodeEntryHistory(const EntryHistory& history) { return EncodeIdFile({history.FirstId, history.Edits}); }

EntryHistory HistoryAfterEdit(const EntryHistory& before) { return {before.FirstId, before.Edits + 1}; }

EntryHistory ReadEntryHistory(FileCache& files, const std::string& diaryPath, int32_t entryId) {
  return DecodeEntryHistory(files.CachedBinaryFile(EntryHistoryPath(diaryPath, std::to_string(entryId))), entryId);
}

void WriteEntryHistory(FileCache& files, const std::string& diaryPath, int32_t entryId, const EntryHistory& history) {
  files.WriteFileAtomic(EntryHistoryPath(diaryPath, std::to_string(entryId)), EncodeEntryHistory(history), WriteStep::Entry);
}
