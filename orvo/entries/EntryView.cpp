// The appointment form: a new appointment (kind 5) or an existing one to change or
// delete (kind 8).
#include "orvo/entries/EntryView.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "orvo/request/Errors.h"

namespace {

// A day has 24 * 4 = 96 slots of 15 minutes; the form's granularity placeholder repeats the 96 as
// text.
constexpr int32_t SlotsPerDay = 96;
constexpr int32_t SlotsPerHour = 4;
constexpr int32_t MinutesPerSlot = 15;

// VavData keeps the record; callers get a reference. Throws when there is none, so the form never
// reads through a null.
const tAppointmentViewData& Record() {
  if (!VavData.AppointmentViewData) throw DiaryError("appointment form without its request record");
  return *VavData.AppointmentViewData;
}

// Decides both the delete block and the action name below, so the two agree. A request of another
// kind counts as a new appointment.
bool Editing() { return VavData.RequestKind == KindEditAppointmentForm; }

}  // namespace

// Whole hours, padded to two digits: slot 37 gives 37 / 4 = 9, so 09. Zero and negative slots show
// as midnight.
std::string StartHoursText(int32_t slot) {
  if (slot <= 0) return "00";
  const int32_t hours = slot / SlotsPerHour;
  return (hours < 10 ? "0" : "") + std::to_string(hours);
}

// The slots left after whole hours, as minutes: slot 37 leaves 1, so 15. Only a result of 0 needs
// padding, as the others are 15, 30 and 45.
std::string StartMinutesText(int32_t slot) {
  if (slot <= 0) return "00";
  const int32_t minutes = (slot % SlotsPerHour) * MinutesPerSlot;
  return (minutes == 0 ? "0" : "") + std::to_string(minutes);
}

// The three duration functions split one slot count without overlap: 109 slots are 1 day, leaving
// 13, which are 3 hours and 1 slot, so 15 minutes. Unlike the start texts, these are not padded.
std::string DurationDaysText(int32_t slots) {
  if (slots <= 0) return "0";
  return std::to_string(slots / SlotsPerDay);
}

std::string DurationHoursText(int32_t slots) {
  if (slots <= 0) return "0";
  return std::to_string((slots % SlotsPerDay) / SlotsPerHour);
}

// % and * rank equally and run left to right, so days and hours are taken off before the
// multiplication.
std::string DurationMinutesText(int32_t slots) {
  if (slots <= 0) return "0";
  return std::to_string((slots % SlotsPerDay) % SlotsPerHour * MinutesPerSlot);
}

// Fetches the record before calling WritePage, so a missing one throws before the page is begun.
// The visible time and duration fields are worked out from the numeric values, while the old start
// and duration carry the record's text through PageText.
void RenderAppointmentForm() {
  const tAppointmentViewData& form = Record();
  // The markers turn the delete block into a comment unless an existing entry is shown.
  const auto deleteStart = [] { return Editing() ? std::string() : std::string("<!--"); };
  const auto deleteEnd = [] { return Editing() ? std::string() : std::string("-->"); };
  WritePage("appointmenttemplate.htm", "appointment.htm",
            {Placeholder("***TIME_HOURS***", [&] { return StartHoursText(form.TimeSlot.Value); }),
             Placeholder("***TIME_MINUTES***", [&] { return StartMinutesText(form.TimeSlot.Value); }),
             Placeholder("***DURATION_DAYS***", [&] { return DurationDaysText(form.Duration.Value); }),
             Placeholder("***DURATION_HOURS***", [&] { return DurationHoursText(form.Duration.Value); }),
             Placeholder("***DURATION_MINUTES***", [&] { return DurationMinutesText(form.Duration.Value); }),
             Placeholder("***OLD_START***", [&] { return PageText(form.TimeSlot.Text); }),
             Placeholder("***OLD_DURATION***", [&] { return PageText(form.Duration.Text); }),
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
             Placeholder("***OLD_ENTRY_ID***", [&] { return PageText(form.EntryId.Text); }),
             Placeholder("***DIARY_ENTRY***", [&] { return PageText(form.EntryText); }),
             Placeholder("***ORVO_PATH***", OrvoPathValue),
             Placeholder("***METHOD***", MethodValue),
             Placeholder("***START_DELETE_COMMENT***", deleteStart),
             Placeholder("***END_DELETE_COMMENT***", deleteEnd),
             Placeholder("***GRANULARITY***", [] { return std::string("96"); }),
             Placeholder("***ACTION***", [] {
               return std::string(Editing() ? "Edit_Appointment" : "Add_Appointment");
             })});
}
