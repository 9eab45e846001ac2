// In-process set-up for the store writing and conflict check tests: a temporary site
// whose folders are the configured paths, action records filled directly, and readers
// of the year files' marks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/request/ActionParsers.h"
#include "orvo/calendar/Kinds.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/calendar/TimeGrid.h"
#include "orvo/entries/ChangePlaces.h"
#include "orvo/store/DayNotes.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Writing.h"
#include "orvo/calendar/Dates.h"
#include "support/Harness.h"
#include "support/YearFileBytes.h"

namespace writer_test {

// Slot n occupies half a byte: an even n the high half, an odd n the low half, so slot 5801 is the
// low half of byte 2900. The other half is kept. The value must fit in 0 to 15, since for an odd n
// a larger one would spill into the neighbouring slot. An index past the end throws from at().
inline void SetNibble(std::string& bytes, int n, int value) {
  auto byte = static_cast<uint8_t>(bytes.at(static_cast<size_t>(n / 2)));
  byte = n % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | (value << 4)) : static_cast<uint8_t>((byte & 0xF0) | value);
  bytes[static_cast<size_t>(n / 2)] = static_cast<char>(byte);
}

// The length is passed explicitly because the content is zero bytes, which a plain C string could
// not carry.
inline std::string EmptyYear() { return std::string(YearFileSize, '\0'); }

// Builds the text and the value from one integer, so the two can never disagree in a record.
inline TextNumber Number(int32_t value) { return TextNumber{NumberText(value), value}; }

// Each test gets its own fixture object, hence a new site, cache and set of records. A test fills
// a record through Appointment, TimedNote or DayNote, adjusts fields on the returned reference,
// and then calls the matching Write...Of or Remove...Of helper.
class WriterTest : public ::testing::Test {
 protected:
  AdminSite Site;
  SiteConfig site;
  FileCache files;

  void SetUp() override {
    site = ReadSiteConfig(Site.Ini);
    // Only ids 1 to 4 exist at the start; tests rely on others, such as 99, having no folder. The
    // "Last, First" form matters too, because the conflict page tests expect "User, 2" to be shown
    // as "2 User".
    for (int32_t user : {1, 2, 3, 4}) Site.AddUser(user, "User, " + std::to_string(user), "u" + std::to_string(user));
  }

  // The action records the helpers below fill, one of each type, as a request would bring.
  AppointmentChange AppointmentRecord;
  TimedNoteChange TimedNoteRecord;
  GeneralNoteChange DayNoteRecord;

  std::string Folder(int32_t id) const { return "diary/" + std::to_string(id) + "/"; }
  // Reads through Site and not through the FileCache given to the store calls, so comparisons do
  // not depend on what that cache holds.
  std::string YearFile(int32_t id, int year) const {
    return Site.ReadFile(Folder(id) + "year" + std::to_string(year) + ".bin");
  }
  bool HasFile(int32_t id, const std::string& name) const { return Site.Exists(Folder(id) + name); }

  // The store calls an action makes for one participant, from the record filled below.
  void WriteAppointmentOf(int32_t id) {
    // The record must be filled first, including EntryId, which the builders leave unset. The id
    // given here decides whose folder is written; it is not checked against the record's lists.
    const auto& action = AppointmentRecord;
    WriteAppointment(site, files, id, NewPlaceOf(action), action.Duration.Value, action.Entry);
  }
  void RemoveAppointmentOf(int32_t id) {
    const auto& action = AppointmentRecord;
    // Removal works on the old place and is skipped unless StillListed accepts the id, so a test
    // that expects a removal must name the participant in the old and the new lists.
    if (StillListed(action, id)) RemoveAppointment(site, files, id, OldPlaceOf(action));
  }
  void RemoveTimedNoteOf(int32_t id) {
    const auto& action = TimedNoteRecord;
    if (StillListed(action, id)) RemoveTimedNote(site, files, id, OldPlaceOf(action));
  }
  void WriteDayNoteOf(int32_t id) {
    const auto& action = DayNoteRecord;
    WriteDayNote(site, files, id, NewPlaceOf(action), action.Entry);
  }
  void RemoveDayNoteOf(int32_t id) {
    const auto& action = DayNoteRecord;
    if (StillListed(action, id)) RemoveDayNote(site, files, id, OldPlaceOf(action));
  }
  void WriteTimedNoteAt(int32_t id, const Date& date, int32_t slot, const std::string& entryIdText,
                        const std::string& text) {
    WriteTimedNote(site, files, id, {date, slot, entryIdText}, text);
  }

  // An appointment action record of the given kind; old values as for an edit of the same entry.
  AppointmentChange& Appointment(RequestKind kind, const Date& date, int32_t start, int32_t duration,
                                      const std::string& users, const std::string& groups = "") {
    // Starts from a blank record so nothing leaks from an earlier call. The reference returned is
    // to the one shared member, so a second call also changes what an earlier reference sees.
    AppointmentRecord = AppointmentChange{};
    auto& action = AppointmentRecord;
    action.Kind = kind;
    action.Date = action.OldDate = Sent(date);
    action.Start = Number(start);
    action.StartOld = Number(start);
    action.Duration = Number(duration);
    action.DurationOld = Number(duration);
    action.EntryIdOld = Number(-1);
    // Old and new lists begin equal, which makes an edit remove nobody until a test overrides
    // UserIdListOld or GroupIdListOld.
    action.UserIdList = action.UserIdListOld = action.UserIdListView = IdList(users);
    action.GroupIdList = action.GroupIdListOld = action.GroupIdListView = IdList(groups);
    action.ViewOld = "Week";
    action.Entry = "Meeting";
    return action;
  }

  // Takes no group lists, unlike the other two builders; a test that needs groups sets them on the
  // result.
  TimedNoteChange& TimedNote(RequestKind kind, const Date& date, int32_t start, const std::string& users) {
    TimedNoteRecord = TimedNoteChange{};
    auto& action = TimedNoteRecord;
    action.Kind = kind;
    action.Date = action.OldDate = Sent(date);
    action.Start = action.StartOld = Number(start);
    action.EntryIdOld = Number(-1);
    action.UserIdList = action.UserIdListOld = action.UserIdListView = IdList(users);
    action.ViewOld = "Week";
    action.Entry = "Note";
    return action;
  }

  GeneralNoteChange& DayNote(RequestKind kind, const Date& date, const std::string& users, const std::string& groups = "") {
    DayNoteRecord = GeneralNoteChange{};
    auto& action = DayNoteRecord;
    action.Kind = kind;
    action.Date = action.OldDate = Sent(date);
    action.EntryIdOld = Number(-1);
    action.UserIdList = action.UserIdListOld = action.UserIdListView = IdList(users);
    action.GroupIdList = action.GroupIdListOld = action.GroupIdListView = IdList(groups);
    action.ViewOld = "Week";
    action.Entry = "Reminder";
    return action;
  }
};

}  // namespace writer_test
