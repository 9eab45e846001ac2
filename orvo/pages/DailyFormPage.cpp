// The daily form: a span of whole days, away or all day, new (kind 7) or existing (kind 10).
#include "orvo/pages/DailyFormPage.h"

#include "orvo/pages/FormValues.h"
#include "orvo/pages/Template.h"

namespace {

std::string CheckedIf(bool checked) { return checked ? "checked" : ""; }

// A new entry can still become either kind, so its title names both; an existing one is named by
// the kind it has.
std::string EntryName(const DailyFormRequest& form) {
  if (!form.Editing) return "absence or all-day event";
  return form.Away ? "absence" : "all-day event";
}

}  // namespace

Answer WriteDailyForm(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Directory& people, const DailyFormRequest& form) {
  const bool editing = form.Editing;
  // A duration of "None" shows as 1 day in the form, while the old duration keeps the text "None".
  std::vector<PlaceholderStep> placeholders = {
      Placeholder("***DURATION_DAYS***",
                  [&] { return form.Duration.Text == "None" ? std::string("1") : PageText(form.Duration.Text); }),
      Placeholder("***OLD_DURATION***", [&] { return PageText(form.Duration.Text); })};
  // The same lists serve as the current and the old ones, as this form proposes no other
  // participants.
  AddDateAndListPlaceholders(people, viewer, placeholders, form.Date,
                             FormListSelections(viewer, editing, form.UserIdList, form.GroupIdList), form.UserIdList,
                             form.GroupIdList);
  AddEntryPlaceholders(placeholders, form.EntryId.Text, form.EntryText);
  AddDeleteCommentPlaceholders(placeholders, editing);
  placeholders.push_back(Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }));
  // The action is the same for both kinds of span; the two checked marks below tell them apart.
  placeholders.push_back(
      Placeholder("***ACTION***", [editing] { return std::string(editing ? "Edit_Daily" : "Add_Daily"); }));
  AddViewPlaceholders(placeholders, form.UserIdListView, form.GroupIdListView, form.ViewOld);
  AddFormTitlePlaceholder(placeholders, editing, EntryName(form), form.Date);
  // This mark and the next are opposites, so exactly one of the two choices starts out checked.
  placeholders.push_back(Placeholder("***AWAY_CHECKED***", [&form] { return CheckedIf(form.Away); }));
  placeholders.push_back(Placeholder("***ALL_DAY_CHECKED***", [&form] { return CheckedIf(!form.Away); }));
  return WritePage(site, files, viewer, "dailytemplate.htm", "daily.htm", placeholders);
}
