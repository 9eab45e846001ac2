#include "orvo/pages/Lists.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "base/Errors.h"
#include "orvo/store/SiteConfig.h"
#include "base/AdminRecords.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"

namespace {

const std::string NoneOption = "<OPTION VALUE = \"0\">None";
const std::string SelectedNoneOption = "<OPTION SELECTED VALUE = \"0\">None";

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
std::optional<std::vector<Choice>> ReadChoices(FileCache& files, const std::string& alphaFile,
                                               const ListSelection& selection) {
  const auto& bytes = files.CachedBinaryFile(alphaFile);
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

std::string BuildOptions(FileCache& files, const std::string& alphaFile, const ListSelection& selection) {
  const auto choices = ReadChoices(files, alphaFile, selection);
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
std::string BuildCheckboxes(FileCache& files, const std::string& alphaFile, const ListSelection& selection,
                            const std::string& name) {
  const auto choices = ReadChoices(files, alphaFile, selection);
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

std::string BuildUserOptions(const SiteConfig& site, FileCache& files, const ListSelection& selection) {
  return BuildOptions(files, UsersAlphaFilePath(site.AdminPath), selection);
}

std::string BuildGroupOptions(const SiteConfig& site, FileCache& files, const ListSelection& selection) {
  return BuildOptions(files, GroupsAlphaFilePath(site.AdminPath), selection);
}

std::string BuildUserCheckboxes(const SiteConfig& site, FileCache& files, const ListSelection& selection) {
  return BuildCheckboxes(files, UsersAlphaFilePath(site.AdminPath), selection, "useridlist");
}

std::string BuildGroupCheckboxes(const SiteConfig& site, FileCache& files, const ListSelection& selection) {
  return BuildCheckboxes(files, GroupsAlphaFilePath(site.AdminPath), selection, "groupidlist");
}
