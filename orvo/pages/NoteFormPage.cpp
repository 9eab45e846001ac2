// The note form: a new note (kind 6) or an existing timed or day note (kind 9).
#include "orvo/pages/NoteFormPage.h"

#include "orvo/calendar/TimeGrid.h"
#include "orvo/entries/FormValues.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"

namespace {

const NoteFormRequest& Record() { return FormRecord(VavData.NoteViewData, "note"); }

bool Editing() { return VavData.RequestKind == KindEditNoteForm; }

}  // namespace

std::string NoteTypeOptions() {
  if (!Editing()) return "<OPTION SELECTED VALUE=\"3\">Reminder<OPTION VALUE=\"2\">Timed";
  // A stored note keeps its type: only its own is offered.
  if (Record().TimeSlot.Text != "None") return "<OPTION SELECTED VALUE=\"2\">Timed";
  return "<OPTION SELECTED VALUE=\"3\">Reminder";
}

void RenderNoteForm(const SiteConfig& site) {
  const NoteFormRequest& form = Record();
  const bool editing = Editing();
  std::vector<PlaceholderStep> placeholders;
  AddStartPlaceholders(placeholders, form.TimeSlot.Value);
  placeholders.push_back(Placeholder("***OLD_START***", [&] { return PageText(form.TimeSlot.Text); }));
  AddDateAndListPlaceholders(site, placeholders, form.Date, form.UserIdList, form.GroupIdList);
  AddViewPlaceholders(placeholders, form.UserIdListView, form.GroupIdListView, form.ViewOld);
  placeholders.push_back(Placeholder("***NOTE_TYPES***", NoteTypeOptions));
  AddEntryPlaceholders(placeholders, form.EntryId.Text, form.EntryText);
  placeholders.push_back(Placeholder("***GRANULARITY***", [] { return std::to_string(SlotsPerDay); }));
  AddDeleteCommentPlaceholders(placeholders, editing);
  AddFormTokenPlaceholder(placeholders, editing);
  AddFormTitlePlaceholder(placeholders, editing,
                          !editing ? "note" : form.TimeSlot.Text != "None" ? "timed note" : "reminder", form.Date);
  placeholders.push_back(Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }));
  placeholders.push_back(Placeholder("***METHOD***", MethodValue));
  placeholders.push_back(
      Placeholder("***ACTION***", [editing] { return std::string(editing ? "Edit_Note" : "Add_Note"); }));
  WritePage(site, "notetemplate.htm", "note.htm", placeholders);
}
