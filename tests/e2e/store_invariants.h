// What must hold in a store after any sequence of actions, interrupted or not: every
// mark has its text file, every shown entry can be found again through its
// participants file, each entry id names one entry, and the counter covers every id.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "writer_requests.h"

namespace writer_e2e {

struct StoredCopy {
  int32_t Folder;
  int Slot;  // slot index in the year
  bool Note;
};

// Entry id -> its copies found in the given folders for one year.
inline std::map<int32_t, std::vector<StoredCopy>> StoredCopies(const AdminSite& site, const std::vector<int32_t>& folders,
                                                               int year) {
  std::map<int32_t, std::vector<StoredCopy>> copies;
  const std::string prefix = std::to_string(year) + "_";
  for (int32_t folder : folders) {
    for (const std::string& name : StoreFiles(site, folder)) {
      if (name.rfind(prefix, 0) != 0) continue;
      const size_t second = name.find('_', prefix.size());
      const size_t dot = name.rfind('.');
      if (second == std::string::npos || dot == std::string::npos) continue;
      const std::string kind = name.substr(dot);
      if (kind != ".appt" && kind != ".note") continue;
      const int slot = std::stoi(name.substr(prefix.size(), second - prefix.size()));
      const int32_t id = std::stoi(name.substr(second + 1, dot - second - 1));
      copies[id].push_back({folder, slot, kind == ".note"});
    }
  }
  return copies;
}

// The faults found, one a line; empty when the store is sound. Timed notes and
// appointments of the year in the given folders are examined (day notes set no marks).
inline std::string StoreFaults(const AdminSite& site, const std::vector<int32_t>& folders, int year) {
  std::string faults;
  const auto copies = StoredCopies(site, folders, year);
  std::map<std::pair<int32_t, int>, std::pair<int, int>> textsAt;  // (folder, slot) -> (appointments, notes)
  for (const auto& [id, list] : copies) {
    std::set<std::pair<int, bool>> places;
    for (const StoredCopy& copy : list) {
      places.insert({copy.Slot, copy.Note});
      (copy.Note ? textsAt[{copy.Folder, copy.Slot}].second : textsAt[{copy.Folder, copy.Slot}].first) += 1;
    }
    if (places.size() > 1) faults += "entry " + std::to_string(id) + " is stored at more than one place\n";
    if (id > LastEntry(site)) faults += "entry " + std::to_string(id) + " is beyond the counter\n";
  }
  for (int32_t folder : folders) {
    const std::string yearPath = "diary/" + std::to_string(folder) + "/year" + std::to_string(year) + ".bin";
    if (!site.Exists(yearPath)) continue;
    const std::string bytes = site.ReadFile(yearPath);
    for (int n = 0; n < static_cast<int>(bytes.size()) * 2; ++n) {
      const int nibble = Nibble(bytes, n);
      const auto texts = textsAt.find({folder, n});
      const int appointments = texts == textsAt.end() ? 0 : texts->second.first;
      const int notes = texts == textsAt.end() ? 0 : texts->second.second;
      const std::string where = "folder " + std::to_string(folder) + " slot " + std::to_string(n);
      if ((nibble & 0xC) == 0xC && appointments == 0) faults += where + ": start mark without its text file\n";
      if ((nibble & 0x1) != 0 && notes == 0) faults += where + ": note mark without a text file\n";
    }
  }
  // A shown copy (its mark set) must be reachable by a delete: its participants file names its folder.
  for (const auto& [id, list] : copies) {
    const std::string participantsPath = "diary/entry_" + std::to_string(id) + ".data";
    const std::string participants = site.Exists(participantsPath) ? site.ReadFile(participantsPath) : "";
    for (const StoredCopy& copy : list) {
      const std::string yearPath = "diary/" + std::to_string(copy.Folder) + "/year" + std::to_string(year) + ".bin";
      if (!site.Exists(yearPath)) continue;
      const int nibble = Nibble(site.ReadFile(yearPath), copy.Slot);
      const bool shown = copy.Note ? (nibble & 0x1) != 0 : (nibble & 0xC) == 0xC;
      bool named = false;
      for (size_t at = 0; at + 4 <= participants.size(); at += 4)
        named = named || participants.compare(at, 4, EncodeIds({copy.Folder})) == 0;
      if (shown && !named)
        faults += "entry " + std::to_string(id) + " is shown in folder " + std::to_string(copy.Folder) +
                  " but its participants file does not name it\n";
    }
  }
  return faults;
}

}  // namespace writer_e2e
