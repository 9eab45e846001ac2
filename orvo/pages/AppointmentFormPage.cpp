// The appointment form: a new appointment (kind 5) or an existing one to change or
// delete (kind 8).
#include "orvo/pages/AppointmentFormPage.h"

#include "orvo/calendar/TimeGrid.h"
#include "orvo/pages/FormValues.h"
#include "orvo/pages/SeriesFields.h"
#include "orvo/pages/Template.h"

// Collects the placeholder steps for one template that serves both forms, then writes the page.
// Most steps hold references to the parameters and to locals of this function, so they must run
// before it returns.
Answer WriteAppointmentForm(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Directory& people,
                            const AppointmentFormRequest& form, const std::optional<SeriesRecord>& series) {
  // Editing picks the action, the title and the repeat and series parts; form.Stored decides only
  // where the old values come from.
  const bool editing = form.Editing;
  // The old values name where the entry stands: the form's own, unless it proposes another place.
  const SentDate& oldDate = form.Stored ? form.Stored->Date : form.Date;
  // A form that proposes 14:00 for an appointment stored at 10:00 has 14:00 as its start and 10:00
  // as its old start.
  const std::string& oldStart = form.Stored ? form.Stored->Start : form.TimeSlot.Text;
  const std::string& oldDuration = form.Stored ? form.Stored->Duration : form.Duration.Text;
  const IdList& oldUsers = form.Stored ? form.Stored->UserIdList : form.UserIdList;
  const IdList& oldGroups = form.Stored ? form.Stored->GroupIdList : form.GroupIdList;
  std::vector<PlaceholderStep> placeholders;
  AddStartPlaceholders(placeholders, form.TimeSlot.Value);
  // The old year and day go back with the text they came with, while the old month is written from
  // the parsed date.
  placeholders.insert(
      placeholders.end(),
      {Placeholder("***DURATION_DAYS***", [&] { return DurationDaysText(form.Duration.Value); }),
       Placeholder("***DURATION_HOURS***", [&] { return DurationHoursText(form.Duration.Value); }),
       Placeholder("***DURATION_MINUTES***", [&] { return DurationMinutesText(form.Duration.Value); }),
       Placeholder("***OLD_START***", [&] { return PageText(oldStart); }),
       Placeholder("***OLD_DURATION***", [&] { return PageText(oldDuration); }),
       Placeholder("***OLD_YEAR***", [&] { return PageText(oldDate.YearText); }),
       Placeholder("***OLD_MONTH***", [&] { return PageText(MonthText(oldDate.Value)); }),
       Placeholder("***OLD_DAY***", [&] { return PageText(oldDate.DayText); }),
       Placeholder("***CLASH_NOTES***", [&] { return PageText(form.ClashNotes); })});
  AddLengthAndEndPlaceholders(placeholders, form.Date.Value, form.TimeSlot.Value, form.Duration.Value);
  // A proposed appointment keeps the participants it was proposed for.
  const FormSelections selections =
      FormListSelections(viewer, editing || form.Filled, form.UserIdList, form.GroupIdList);
  // The selections mark the lists now chosen; the old lists travel beside them, so a changed
  // choice does not replace what was stored.
  AddDateAndListPlaceholders(people, viewer, placeholders, form.Date, selections, oldUsers, oldGroups);
  AddViewPlaceholders(placeholders, form.UserIdListView, form.GroupIdListView, form.ViewOld);
  AddEntryPlaceholders(placeholders, form.EntryId.Text, form.EntryText);
  placeholders.push_back(Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }));
  placeholders.push_back(Placeholder("***METHOD***", [&viewer] { return MethodValueOf(viewer); }));
  AddDeleteCommentPlaceholders(placeholders, editing);
  // A series is made by a new appointment; a stored one shows the series it belongs to.
  placeholders.push_back(Placeholder("***START_REPEAT_COMMENT***", [editing] { return editing ? "<!--" : ""; }));
  // Must take the same condition as the start marker: when editing, the pair turns the repeat part
  // into an HTML comment, and an opening marker alone would hide what follows it too.
  placeholders.push_back(Placeholder("***END_REPEAT_COMMENT***", [editing] { return editing ? "-->" : ""; }));
  // A new appointment gets no scope fields, whatever series holds. When editing, series is handed
  // on even when it is empty.
  placeholders.push_back(Placeholder("***SERIES_SCOPE***", [&] {
    return editing ? SeriesScopeFields(series) : std::string();
  }));
  AddFormTitlePlaceholder(placeholders, editing, "appointment", form.Date);
  placeholders.push_back(Placeholder("***GRANULARITY***", [] { return std::to_string(SlotsPerDay); }));
  placeholders.push_back(
      Placeholder("***ACTION***", [editing] { return std::string(editing ? "Edit_Appointment" : "Add_Appointment"); }));
  return WritePage(site, files, viewer, "appointmenttemplate.htm", "appointment.htm", placeholders);
}
