#include "orvo/pages/Lists.h"

#include <cstdint>

#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "orvo/request/Errors.h"
#include "orvo/request/Paths.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

constexpr size_t RecordSize = 112;
constexpr size_t MaxNameLength = 50;
constexpr size_t IdOffset = 104;
constexpr size_t MarkOffset = 108;
constexpr size_t HiddenOffset = 109;

const std::string NoneOption = "<OPTION VALUE = \"0\">None";
const std::string SelectedNoneOption = "<OPTION SELECTED VALUE = \"0\">None";

// Which list marks the entries and which decides the None element. A null list
// means the kind has none: no entry is marked and there is no None element.
struct tSelection {
  const std::string* Marked = nullptr;
  const std::string* NoneDecider = nullptr;
};

// Every pointer taken here belongs to a record the parser of the kind created; a
// missing one is a fault of the request's set-up, not of the user's input.
template <typename tRecord>
const tRecord& RecordOf(const std::unique_ptr<tRecord>& record) {
  if (!record) throw DiaryError("No request record for request kind " + std::to_string(VavData.RequestKind));
  return *record;
}

// The requesting user on an add form; no group there.
const std::string& RequestingUser() { return VavData.UserIdText; }
const std::string& NoGroup() {
  static const std::string None = "0";
  return None;
}

tSelection UserSelection() {
  const int32_t kind = VavData.RequestKind;
  auto same = [](const std::string& list) { return tSelection{&list, &list}; };
  switch (kind) {
    case KindDay: return same(RecordOf(VavData.DayViewData).UserIdList);
    case KindWeek: return same(RecordOf(VavData.WeekViewData).UserIdList);
    case KindMonth: return same(RecordOf(VavData.MonthViewData).UserIdList);
    case KindSelect: return same(RecordOf(VavData.SelectViewData).UserIdList);
    case KindAddAppointmentForm:
      return {&RequestingUser(), &RecordOf(VavData.AppointmentViewData).UserIdList};
    case KindAddNoteForm: return {&RequestingUser(), &RecordOf(VavData.NoteViewData).UserIdList};
    case KindAddDailyForm: return {&RequestingUser(), &RecordOf(VavData.DailyViewData).UserIdList};
    case KindEditAppointmentForm: return same(RecordOf(VavData.AppointmentViewData).UserIdList);
    case KindEditNoteForm: return same(RecordOf(VavData.NoteViewData).UserIdList);
    case KindEditDailyForm: return same(RecordOf(VavData.DailyViewData).UserIdList);
    case KindPreferences: return same(RecordOf(VavData.PreferencesViewData).Users);
    case KindAddAppointment:
    case KindEditAppointment: return same(RecordOf(VavData.AppointmentActionData).UserIdList);
    case KindAddGeneralNote:
    case KindEditGeneralNote: return same(RecordOf(VavData.GeneralNoteActionData).UserIdList);
    case KindAddTimedNote:
    case KindEditTimedNote: return same(RecordOf(VavData.TimedNoteActionData).UserIdList);
    case KindAddDaily4:
    case KindAddDaily5:
    case KindEditDaily4:
    case KindEditDaily5: return same(RecordOf(VavData.DailyActionData).UserIdList);
    default: return {};
  }
}

tSelection GroupSelection() {
  const int32_t kind = VavData.RequestKind;
  auto same = [](const std::string& list) { return tSelection{&list, &list}; };
  switch (kind) {
    case KindDay: return same(RecordOf(VavData.DayViewData).GroupIdList);
    case KindWeek: return same(RecordOf(VavData.WeekViewData).GroupIdList);
    case KindMonth: return same(RecordOf(VavData.MonthViewData).GroupIdList);
    case KindSelect: return same(RecordOf(VavData.SelectViewData).GroupIdList);
    case KindAddAppointmentForm: return {&NoGroup(), &RecordOf(VavData.AppointmentViewData).GroupIdList};
    case KindAddNoteForm: return {&NoGroup(), &RecordOf(VavData.NoteViewData).GroupIdList};
    case KindAddDailyForm: return {&NoGroup(), &RecordOf(VavData.DailyViewData).GroupIdList};
    case KindEditAppointmentForm: return same(RecordOf(VavData.AppointmentViewData).GroupIdList);
    case KindEditNoteForm: return same(RecordOf(VavData.NoteViewData).GroupIdList);
    case KindEditDailyForm: return same(RecordOf(VavData.DailyViewData).GroupIdList);
    case KindPreferences: return same(RecordOf(VavData.PreferencesViewData).Groups);
    case KindAddAppointment:
    case KindEditAppointment: return same(RecordOf(VavData.AppointmentActionData).GroupIdList);
    case KindAddGeneralNote:
    case KindEditGeneralNote: return same(RecordOf(VavData.GeneralNoteActionData).GroupIdList);
    case KindAddTimedNote:
    case KindEditTimedNote: return same(RecordOf(VavData.TimedNoteActionData).GroupIdList);
    case KindAddDaily4:
    case KindAddDaily5:
    case KindEditDaily4:
    case KindEditDaily5: return same(RecordOf(VavData.DailyActionData).GroupIdList);
    default: return {};
  }
}

// Items are compared as texts and the walk ends at the first empty item, so " 5",
// "05" and a list starting with "," select nobody.
bool Listed(const std::string& list, const std::string& id) {
  ListCursor = list;
  for (;;) {
    const std::string item = NextListItem();
    if (item.empty()) return false;
    if (item == id) return true;
  }
}

int32_t LittleEndianInt32(const std::string& record, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  return static_cast<int32_t>(value);
}

std::string NameOf(const std::string& record) {
  size_t length = static_cast<unsigned char>(record[0]);
  if (length > MaxNameLength) length = MaxNameLength;
  return record.substr(1, length);
}

std::string BuildOptions(const std::string& alphaFile, const tSelection& selection) {
  const auto bytes = ReadBinaryFile(alphaFile);
  if (!bytes) return SelectedNoneOption;  // the user can still choose nobody
  if (bytes->size() % RecordSize != 0)
    throw DiaryError("Short last record in " + alphaFile + " (" + std::to_string(bytes->size()) + " bytes)");

  std::string options;
  if (selection.NoneDecider) {
    const std::string& decider = *selection.NoneDecider;
    options = decider.empty() || decider == "0" ? SelectedNoneOption : NoneOption;
  }
  // The walk borrows the shared cursor; whoever was walking keeps their place.
  const std::string savedCursor = ListCursor;
  for (size_t offset = 0; offset < bytes->size(); offset += RecordSize) {
    const std::string record = bytes->substr(offset, RecordSize);
    if (record[HiddenOffset] != 0) continue;
    const std::string id = std::to_string(LittleEndianInt32(record, IdOffset));
    const bool selected = selection.Marked && Listed(*selection.Marked, id);
    std::string label = NameOf(record);
    if (record[MarkOffset] != 0) label += " (S)";
    options += selected ? "<OPTION SELECTED VALUE = \"" : "<OPTION VALUE = \"";
    options += id + "\">" + PageText(label);
  }
  ListCursor = savedCursor;
  return options;
}

}  // namespace

std::string BuildUserOptions() { return BuildOptions(UsersAlphaFile, UserSelection()); }

std::string BuildGroupOptions() { return BuildOptions(GroupsAlphaFile, GroupSelection()); }
