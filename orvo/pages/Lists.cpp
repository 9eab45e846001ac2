#include "orvo/pages/Lists.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "base/AdminRecords.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

const std::string NoneOption = "<OPTION VALUE = \"0\">None";
const std::string SelectedNoneOption = "<OPTION SELECTED VALUE = \"0\">None";

using Selection = ListSelection;

// Every pointer taken here belongs to a record the parser of the kind created; a
// missing one is a fault of the request's set-up, not of the user's input.
template <typename Record>
const Record& RecordOf(const std::unique_ptr<Record>& record) {
  if (!record) throw DiaryError("No request record for request kind " + std::to_string(VavData.RequestKind));
  return *record;
}

// The requesting user on an add form; no group there.
const std::string& RequestingUser() { return VavData.UserIdText; }
const std::string& NoGroup() {
  static const std::string None = "0";
  return None;
}

// The selection by the current kind's record: pick gives a record's user or group
// list, preference the preference page's field of the same, and an add form marks
// onAddForm instead of its list.
template <typename Pick>
Selection SelectionOf(Pick pick, const std::string PreferencesViewRequest::*preference,
                       const std::string& onAddForm) {
  auto same = [](const std::string& list) { return SelectionBy(list); };
  switch (VavData.RequestKind) {
    case KindDay: return same(pick(RecordOf(VavData.DayViewData)));
    case KindWeek: return same(pick(RecordOf(VavData.WeekViewData)));
    case KindMonth: return same(pick(RecordOf(VavData.MonthViewData)));
    case KindSelect: return same(pick(RecordOf(VavData.SelectViewData)));
    case KindAddAppointmentForm: {
      // A proposed appointment keeps the participants it was proposed for.
      const AppointmentFormRequest& form = RecordOf(VavData.AppointmentViewData);
      if (form.Filled) return same(pick(form));
      return {&onAddForm, &pick(form)};
    }
    case KindAddNoteForm: return {&onAddForm, &pick(RecordOf(VavData.NoteViewData))};
    case KindAddDailyForm: return {&onAddForm, &pick(RecordOf(VavData.DailyViewData))};
    case KindEditAppointmentForm: return same(pick(RecordOf(VavData.AppointmentViewData)));
    case KindEditNoteForm: return same(pick(RecordOf(VavData.NoteViewData)));
    case KindEditDailyForm: return same(pick(RecordOf(VavData.DailyViewData)));
    case KindPreferences: return same(RecordOf(VavData.PreferencesViewData).*preference);
    case KindAddAppointment:
    case KindEditAppointment: return same(pick(RecordOf(VavData.AppointmentActionData)));
    case KindAddGeneralNote:
    case KindEditGeneralNote: return same(pick(RecordOf(VavData.GeneralNoteActionData)));
    case KindAddTimedNote:
    case KindEditTimedNote: return same(pick(RecordOf(VavData.TimedNoteActionData)));
    case KindAddDaily4:
    case KindAddDaily5:
    case KindEditDaily4:
    case KindEditDaily5: return same(pick(RecordOf(VavData.DailyActionData)));
    default: return {};
  }
}

Selection UserSelection() {
  return SelectionOf([](const auto& record) -> const std::string& { return record.UserIdList; },
                     &PreferencesViewRequest::Users, RequestingUser());
}

Selection GroupSelection() {
  return SelectionOf([](const auto& record) -> const std::string& { return record.GroupIdList; },
                     &PreferencesViewRequest::Groups, NoGroup());
}

// Items are compared as texts and the walk ends at the first empty item, so " 5",
// "05" and a list starting with "," select nobody.
bool Listed(const std::string& list, const std::string& id) {
  bool found = false;
  WalkListItems(list, [&](const std::string& item) {
    found = item == id;
    return !found;
  });
  return found;
}

// One offered user or group of an administration file.
struct Choice {
  std::string Id;
  std::string Label;  // the shown name, " (S)" after it for a marked record
  bool Selected;
};

// The visible records of alphaFile in file order; nullopt when the file is missing.
std::optional<std::vector<Choice>> ReadChoices(const std::string& alphaFile, const Selection& selection) {
  const auto bytes = ReadBinaryFile(alphaFile);
  if (!bytes) return std::nullopt;
  if (bytes->size() % UserRecordSize != 0)
    throw DiaryError("Short last record in " + alphaFile + " (" + std::to_string(bytes->size()) + " bytes)");

  std::vector<Choice> choices;
  for (size_t offset = 0; offset < bytes->size(); offset += UserRecordSize) {
    const std::string record = bytes->substr(offset, UserRecordSize);
    if (record[HiddenOffset] != 0) continue;
    const int32_t number = DecodeInt32(record, IdOffset);
    const std::string id = std::to_string(number);
    const std::string name = DecodeShortString(record, NameOffset, MaxNameLength);
    // Users by their shown name; groups (ids of 0 or less) as stored.
    std::string label = number > 0 ? PersonName(name) : name;
    if (record[MarkOffset] != 0) label += " (S)";
    choices.push_back({id, label, selection.Marked && Listed(*selection.Marked, id)});
  }
  return choices;
}

std::string BuildOptions(const std::string& alphaFile, const Selection& selection) {
  const auto choices = ReadChoices(alphaFile, selection);
  if (!choices) return SelectedNoneOption;  // the user can still choose nobody

  std::string options;
  if (selection.NoneDecider) {
    const std::string& decider = *selection.NoneDecider;
    options = decider.empty() || decider == "0" ? SelectedNoneOption : NoneOption;
  }
  for (const Choice& choice : *choices) {
    options += choice.Selected ? "<OPTION SELECTED VALUE = \"" : "<OPTION VALUE = \"";
    options += choice.Id + "\">" + PageText(choice.Label);
  }
  return options;
}

// Each choice ticked on its own; nobody ticked sends only the form's hidden "0".
std::string BuildCheckboxes(const std::string& alphaFile, const Selection& selection, const std::string& name) {
  const auto choices = ReadChoices(alphaFile, selection);
  if (!choices) return {};
  std::string boxes;
  for (const Choice& choice : *choices) {
    boxes += "<label class=\"choice\"><input type=\"checkbox\" name=\"" + name + "\" value=\"" + choice.Id + "\"";
    boxes += choice.Selected ? " checked> " : "> ";
    boxes += PageText(choice.Label) + "</label>";
  }
  return boxes;
}

}  // namespace

ListSelection SelectionBy(const std::string& list) { return {&list, &list}; }

std::string BuildUserOptions(const SiteConfig& site, const ListSelection& selection) {
  return BuildOptions(UsersAlphaFilePath(site.AdminPath), selection);
}

std::string BuildGroupOptions(const SiteConfig& site, const ListSelection& selection) {
  return BuildOptions(GroupsAlphaFilePath(site.AdminPath), selection);
}

std::string BuildUserCheckboxes(const SiteConfig& site, const ListSelection& selection) {
  return BuildCheckboxes(UsersAlphaFilePath(site.AdminPath), selection, "useridlist");
}

std::string BuildGroupCheckboxes(const SiteConfig& site, const ListSelection& selection) {
  return BuildCheckboxes(GroupsAlphaFilePath(site.AdminPath), selection, "groupidlist");
}

std::string BuildUserOptions(const SiteConfig& site) { return BuildUserOptions(site, UserSelection()); }

std::string BuildGroupOptions(const SiteConfig& site) { return BuildGroupOptions(site, GroupSelection()); }

std::string BuildUserCheckboxes(const SiteConfig& site) { return BuildUserCheckboxes(site, UserSelection()); }

std::string BuildGroupCheckboxes(const SiteConfig& site) { return BuildGroupCheckboxes(site, GroupSelection()); }
