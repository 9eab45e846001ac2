// Entry action requests for the end-to-end tests of the writing side: form bodies as
// the entry forms post them, and readers of the store files they change.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/FormPairs.h"
#include "support/Harness.h"
#include "support/YearFileBytes.h"

namespace writer_e2e {

// The seed of a test of random requests: ORVO_TEST_SEED when set, so that a failure can be replayed.
inline unsigned TestSeed() {
  if (const char* given = std::getenv("ORVO_TEST_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

inline const char* const Months[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                     "July", "August",  "September", "October", "November", "December"};

struct When {
  int Year, Month, Day;
  int Slot;  // start day slot
};

// The date fields, new and old, of an action at the given date.
inline void AddDates(FormPairs& pairs, const When& when, const When& old) {
  pairs.insert(pairs.end(), {{"year", std::to_string(when.Year)},
                             {"month", Months[when.Month]},
                             {"day", std::to_string(when.Day)},
                             {"yearold", std::to_string(old.Year)},
                             {"monthold", Months[old.Month]},
                             {"dayold", std::to_string(old.Day)}});
}

inline void AddLists(FormPairs& pairs, const std::string& users, const std::string& groups) {
  pairs.insert(pairs.end(), {{"useridlist", users},
                             {"groupidlist", groups},
                             {"useridlistold", ""},
                             {"groupidlistold", ""},
                             {"entryidold", "None"},
                             {"entry", "Meeting"},
                             {"viewold", "Week"},
                             {"useridlistview", users},
                             {"groupidlistview", groups}});
}

// An appointment action; an edit or delete also needs its old values set with With().
inline FormPairs AppointmentRequest(const std::string& action, const When& when, int duration, const std::string& users,
                                 const std::string& groups = "0", int32_t userId = 1) {
  FormPairs pairs{{"action", action}, {"entrytype", "1"}, {"userid", std::to_string(userId)}};
  AddDates(pairs, when, when);
  pairs.insert(pairs.end(), {{"timehours", std::to_string(when.Slot / 4)},
                             {"timeminutes", std::to_string(when.Slot % 4 * 15)},
                             {"durationdays", std::to_string(duration / 96)},
                             {"durationhours", std::to_string(duration % 96 / 4)},
                             {"durationminutes", std::to_string(duration % 4 * 15)},
                             {"startold", "None"},
                             {"durationold", "None"}});
  AddLists(pairs, users, groups);
  return pairs;
}

// The old values of an appointment that an edit or delete names.
inline FormPairs WithOld(FormPairs pairs, const When& old, int duration, int32_t entryId, const std::string& users,
                      const std::string& groups = "0") {
  pairs = With(pairs, "yearold", std::to_string(old.Year));
  pairs = With(pairs, "monthold", Months[old.Month]);
  pairs = With(pairs, "dayold", std::to_string(old.Day));
  pairs = With(pairs, "startold", std::to_string(old.Slot));
  pairs = With(pairs, "durationold", std::to_string(duration));
  pairs = With(pairs, "entryidold", std::to_string(entryId));
  pairs = With(pairs, "useridlistold", users);
  return With(pairs, "groupidlistold", groups);
}

inline FormPairs TimedNoteRequest(const std::string& action, const When& when, const std::string& users) {
  FormPairs pairs{{"action", action}, {"entrytype", "2"}, {"userid", "1"}};
  AddDates(pairs, when, when);
  pairs.insert(pairs.end(), {{"timehours", std::to_string(when.Slot / 4)},
                             {"timeminutes", std::to_string(when.Slot % 4 * 15)},
                             {"startold", "None"}});
  AddLists(pairs, users, "0");
  return pairs;
}

inline FormPairs DayNoteRequest(const std::string& action, const When& when, const std::string& users,
                             const std::string& groups = "0") {
  FormPairs pairs{{"action", action}, {"entrytype", "3"}, {"userid", "1"}};
  AddDates(pairs, when, when);
  AddLists(pairs, users, groups);
  return pairs;
}

inline FormPairs DailyRequest(const std::string& action, int entryType, const When& when) {
  FormPairs pairs{{"action", action}, {"entrytype", std::to_string(entryType)}, {"userid", "1"}};
  AddDates(pairs, when, when);
  pairs.insert(pairs.end(), {{"duration", "1"}, {"durationold", "None"}});
  AddLists(pairs, "1", "0");
  return pairs;
}

// The entry id counter as orvo.ini holds it; -1 when it is not there.
inline int LastEntry(const AdminSite& site) {
  const std::string ini = site.ReadFile("orvo.ini");
  const size_t at = ini.find("LastEntry=");
  if (at == std::string::npos) return -1;
  return std::stoi(ini.substr(at + 10));
}

inline std::string AppointmentName(const When& when, int32_t entryId) {
  return std::to_string(when.Year) + "_" + std::to_string(SlotIndex(when.Month, when.Day, when.Slot)) + "_" +
         std::to_string(entryId) + ".appt";
}

inline std::string NoteName(const When& when, int32_t entryId) {
  return std::to_string(when.Year) + "_" + std::to_string(SlotIndex(when.Month, when.Day, when.Slot)) + "_" +
         std::to_string(entryId) + ".note";
}

// The store files of a participant folder (pages, session and form token files left out).
inline std::vector<std::string> StoreFiles(const AdminSite& site, int32_t id) {
  std::vector<std::string> names;
  for (const std::string& name : site.List("diary/" + std::to_string(id))) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".htm") == 0) continue;
    if (name == "session.ini" || name == "p" || name.rfind("formtokens.", 0) == 0) continue;  // p: the page folder
    names.push_back(name);
  }
  return names;
}

}  // namespace writer_e2e
