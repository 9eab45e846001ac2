// The note form: a new note (kind 6) or an existing timed or day note (kind 9).
#include "orvo/entries/NoteView.h"

#include "orvo/entries/EntryView.h"
#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "orvo/request/Errors.h"

namespace {

// Throws rather than returning null, so callers can use the reference unchecked.
const tNoteViewData& Record() {
  if (!VavData.NoteViewData) throw DiaryError("note form without its request record");
  return *VavData.NoteViewData;
}

// Any kind other than the edit form counts as a new note.
bool Editing() { return VavData.RequestKind == KindEditNoteForm; }

}  // namespace

std::string NoteTypeOptions() {
  // A new note may be either type; Daily is preselected.
  if (!Editing()) return "<OPTION SELECTED VALUE=\"3\">Daily<OPTION VALUE=\"2\">Timed";
  // A stored note keeps its type: only its own is offered.
  if (Record().TimeSlot.Text != "None") return "<OPTION SELECTED VALUE=\"2\">Timed";
  // The slot text "None" marks a stored day note, which has no time of day.
  return "<OPTION SELECTED VALUE=\"3\">Daily";
}

// Fills one template for both uses. Editing() decides the type options, the delete block and the
// action name, so these three always agree. The record is fetched first, so a missing one throws
// before WritePage is called.
void RenderNoteForm() {
  const tNoteViewData& form = Record();
  // For a new note the two placeholders become "<!--" and "-->", which turns whatever the template
  // holds between them into an HTML comment. When editing, both are empty and that part shows.
  // They must switch together: an opening mark without its end would hide the rest of the page.
  const auto deleteStart = [] { return Editing() ? std::string() : std::string("<!--"); };
  const auto deleteEnd = [] { return Editing() ? std::string() : std::string("-->"); };
  WritePage("notetemplate.htm", "note.htm",
            {Placeholder("***TIME_HOURS***", [&] { return StartHoursText(form.TimeSlot.Value); }),
             Placeholder("***TIME_MINUTES***", [&] { return StartMinutesText(form.TimeSlot.Value); }),
             Placeholder("***OLD_START***", [&] { return PageText(form.TimeSlot.Text); }),
             Placeholder("***YEAR***", [&] { return PageText(form.Date.Year.Text); }),
             Placeholder("***MONTH***", [&] { return PageText(form.Date.Month.Text); }),
             Placeholder("***DAY***", [&] { return PageText(form.Date.Day.Text); }),
             Placeholder("***USER_ID***", UserIdValue),
             Placeholder("***USER_LIST***", BuildUserOptions),
             Placeholder("***GROUP_LIST***", BuildGroupOptions),
             Placeholder("***OLD_USER_LIST***", [&] { return PageText(form.UserIdList); }),
             Placeholder("***OLD_GROUP_LIST***", [&] { return PageText(form.GroupIdList); }),
             Placeholder("***VIEW_USER_LIST***", [&] { return PageText(form.UserIdListView); }),
             Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(form.GroupIdListView); }),
             Placeholder("***OLD_VIEW***", [&] { return PageText(form.ViewOld); }),
             Placeholder("***NOTE_TYPES***", NoteTypeOptions),
             Placeholder("***OLD_ENTRY_ID***", [&] { return PageText(form.EntryId.Text); }),
             Placeholder("***DIARY_ENTRY***", [&] { return PageText(form.EntryText); }),
             Placeholder("***GRANULARITY***", [] { return std::string("96"); }),
             Placeholder("***START_DELETE_COMMENT***", deleteStart),
             Placeholder("***END_DELETE_COMMENT***", deleteEnd),
             Placeholder("***ORVO_PATH***", OrvoPathValue),
             Placeholder("***METHOD***", MethodValue),
             Placeholder("***ACTION***", [] { return std::string(Editing() ? "Edit_Note" : "Add_Note"); })});
}
