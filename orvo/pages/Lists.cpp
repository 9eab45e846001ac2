/*
 * Turns the users or groups of a loaded directory into HTML choices, as options of a select or as
 * checkboxes. The public functions pick the directory's list and the field name; the two builders
 * share ChoicesOf, which pairs each entry with its selected state, and differ in markup and in
 * what they give for a list that is absent.
 */
#include "orvo/pages/Lists.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "orvo/pages/Template.h"

namespace {

const std::string NoneOption = "<OPTION VALUE = \"0\">None";
const std::string SelectedNoneOption = "<OPTION SELECTED VALUE = \"0\">None";

// One offered user or group, and whether the page's selection marks it.
struct Choice {
  // Refers into the directory's own vector, which must outlive the choices.
  const DirectoryEntry& Entry;
  bool Selected;
};

std::optional<std::vector<Choice>> ChoicesOf(const std::optional<std::vector<DirectoryEntry>>& entries,
                                             const ListSelection& selection) {
  // Keeps an absent list apart from an empty one, as BuildOptions treats them differently.
  if (!entries) return std::nullopt;
  std::vector<Choice> choices;
  for (const DirectoryEntry& entry : *entries)
    choices.push_back({entry, selection.Marked && selection.Marked->HoldsItemText(entry.Id)});
  return choices;
}

// An absent list gives a selected None whatever the decider says. A loaded but empty list gives
// None only when there is a decider, else an empty string.
std::string BuildOptions(const std::optional<std::vector<DirectoryEntry>>& entries, const ListSelection& selection) {
  const auto choices = ChoicesOf(entries, selection);
  if (!choices) return SelectedNoneOption;  // the user can still choose nobody

  std::string options;
  if (selection.NoneDecider) {
    const std::string& decider = *selection.NoneDecider;
    // Judged by the decider's text alone, so None can be selected while entries are marked by
    // another list.
    options = decider.empty() || decider == "0" ? SelectedNoneOption : NoneOption;
  }
  for (const Choice& choice : *choices) {
    options += choice.Selected ? "<OPTION SELECTED VALUE = \"" : "<OPTION VALUE = \"";
    options += choice.Entry.Id + "\">" + PageText(choice.Entry.Label);
  }
  return options;
}

// Each choice ticked on its own; nobody ticked sends only the form's hidden "0".
std::string BuildCheckboxes(const std::optional<std::vector<DirectoryEntry>>& entries, const ListSelection& selection,
                            const std::string& name) {
  const auto choices = ChoicesOf(entries, selection);
  if (!choices) return {};
  std::string boxes;
  for (const Choice& choice : *choices) {
    // All boxes share one name, so the browser sends that name once for each ticked box.
    boxes += "<label class=\"choice\"><input type=\"checkbox\" name=\"" + name + "\" value=\"" + choice.Entry.Id + "\"";
    boxes += choice.Selected ? " checked> " : "> ";
    boxes += PageText(choice.Entry.Label) + "</label>";
  }
  return boxes;
}

}  // namespace

// The text is taken now, so the decider is a string of its own beside the list.
ListSelection SelectionBy(const IdList& list) { return {list, list.Text()}; }

std::string BuildUserOptions(const Directory& directory, const ListSelection& selection) {
  return BuildOptions(directory.Users, selection);
}

std::string BuildGroupOptions(const Directory& directory, const ListSelection& selection) {
  return BuildOptions(directory.Groups, selection);
}

std::string BuildUserCheckboxes(const Directory& directory, const ListSelection& selection) {
  return BuildCheckboxes(directory.Users, selection, "useridlist");
}

std::string BuildGroupCheckboxes(const Directory& directory, const ListSelection& selection) {
  return BuildCheckboxes(directory.Groups, selection, "groupidlist");
}
