// The note form: a new note (kind 6) or an existing timed or day note (kind 9).
#include "orvo/pages/NoteFormPage.h"

#include "orvo/calendar/TimeGrid.h"
#include "orvo/pages/FormValues.h"
#include "orvo/pages/Template.h"

// The option values are 3 for a reminder and 2 for a timed note, and a new note opens with the
// reminder selected. For a stored note the slot text decides: "None" means it has no time and is a
// reminder.
std::string NoteTypeOptions(const NoteFormRequest& form) {
  if (!form.Editing) return "<OPTION SELECTED VALUE=\"3\">Reminder<OPTION VALUE=\"2\">Timed";
  // A stored note keeps its type: only its own is offered.
  if (form.TimeSlot.Text != "None") return "<OPTION SELECTED VALUE=\"2\">Timed";
  return "<OPTION SELECTED VALUE=\"3\">Reminder";
}

// Collects the placeholder steps first and hands them to WritePage at the end. Several steps hold
// references to form, site and viewer, so these must stay alive until WritePage returns.
Answer WriteNoteForm(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Directory& people, const NoteFormRequest& form) {
  const bool editing = form.Editing;
  std::vector<PlaceholderStep> placeholders;
  AddStartPlaceholders(placeholders, form.TimeSlot.Value);
  placeholders.push_back(Placeholder("***OLD_START***", [&] { return PageText(form.TimeSlot.Text); }));
  AddDateAndListPlaceholders(people, viewer, placeholders, form.Date,
                             FormListSelections(viewer, editing, form.UserIdList, form.GroupIdList), form.UserIdList,
                             form.GroupIdList);
  AddViewPlaceholders(placeholders, form.UserIdListView, form.GroupIdListView, form.ViewOld);
  placeholders.push_back(Placeholder("***NOTE_TYPES***", [&form] { return NoteTypeOptions(form); }));
  AddEntryPlaceholders(placeholders, form.EntryId.Text, form.EntryText);
  placeholders.push_back(Placeholder("***GRANULARITY***", [] { return std::to_string(SlotsPerDay); }));
  AddDeleteCommentPlaceholders(placeholders, editing);
  // The title makes the same "None" test as NoteTypeOptions, so heading and offered type agree:
  // editing a note with slot text "None" gives "reminder", with another slot text "timed note".
  AddFormTitlePlaceholder(placeholders, editing,
                          !editing ? "note" : form.TimeSlot.Text != "None" ? "timed note" : "reminder", form.Date);
  placeholders.push_back(Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }));
  placeholders.push_back(Placeholder("***METHOD***", [&viewer] { return MethodValueOf(viewer); }));
  placeholders.push_back(
      Placeholder("***ACTION***", [editing] { return std::string(editing ? "Edit_Note" : "Add_Note"); }));
  return WritePage(site, files, viewer, "notetemplate.htm", "note.htm", placeholders);
}
