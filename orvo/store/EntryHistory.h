// Which entry an edited entry continues. An edit stores the entry anew under a new id;
// calendar clients must still see the same event, so each edit records, beside its
// participants file, the id the entry was first added as and how many edits led to it.
// An entry never edited has no such file: it is its own first, edited 0 times.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/store/FileOps.h"

struct EntryHistory {
  int32_t FirstId = 0;   // the id the entry was first added as
  int32_t Edits = 0;     // how many edits led to this id
  bool operator==(const EntryHistory&) const = default;
};

// diaryPath + entry_<id>.first: two 32-bit little-endian integers, the first id and the
// number of edits, like the participants file beside it.
std::string EntryHistoryPath(const std::string& diaryPath, const std::string& entryIdText);

// What the file says; an entry without one (or with a damaged one) is its own first.
EntryHistory DecodeEntryHistory(const std::optional<std::string>& bytes, int32_t entryId);
std::string EncodeEntryHistory(const EntryHistory& history);
// The history of the entry an edit stores in place of the one it had.
EntryHistory HistoryAfterEdit(const EntryHistory& before);

EntryHistory ReadEntryHistory(FileCache& files, const std::string& diaryPath, int32_t entryId);
// Written for an edit, before any copy of the new entry: an interrupted edit leaves at
// most a file that the entry's removal or diaryadmin check takes away.
void WriteEntryHistory(FileCache& files, const std::string& diaryPath, int32_t entryId, const EntryHistory& history);
