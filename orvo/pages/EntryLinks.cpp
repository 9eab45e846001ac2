/*
 * Writes the opening link tag of an entry by appending to one string, so the order of the calls is
 * the order of the query. AppendEntryLink puts down the address, AppendKindPart adds the edit form
 * and the entry's own pairs, and AppendViewPart adds the view to return to. Pairs end in "&" so
 * that the next can follow directly; only the last pair of the view part leaves it off.
 */
#include "orvo/pages/EntryLinks.h"

#include "orvo/pages/Template.h"

namespace {

// "&" stays raw inside the HREF: the form parsers expect the pairs exactly so.
void AppendPair(std::string& link, std::string_view name, std::string_view rawValue) {
  ((link += name) += '=') += rawValue;
  link += '&';
}

// Unlike AppendPair, this turns the value into page text, so that a quote in it cannot end the
// HREF early.
void AppendTextPair(std::string& link, std::string_view name, const std::string& outsideValue) {
  (link += name) += '=';
  AppendPageText(link, outsideValue);
  link += '&';
}

// Has to come last: its final pair has no "&" after it, so a pair appended later would run into
// the group list.
void AppendViewPart(std::string& link, std::string_view viewOld, const std::string& users,
                    const std::string& groups) {
  AppendPair(link, "viewold", viewOld);
  AppendTextPair(link, "useridlistview", users);
  link += "groupidlistview=";
  AppendPageText(link, groups);
}

// userid is the one who asks, while the two lists are the entry's participants; the shown diaries
// travel apart from them in the view part.
void AppendParticipantPairs(std::string& link, const std::string& userIdText, const EntryRow& entry) {
  AppendTextPair(link, "userid", userIdText);
  AppendTextPair(link, "useridlist", UserIdText(entry));
  AppendTextPair(link, "groupidlist", GroupIdText(entry));
}

void AppendDatePairs(std::string& link, const EntryLinkFrame& frame, const Date& date) {
  // With a shown date, AsSent gets the chance to repeat the request's own spelling of year and
  // day. The month is written from the date itself either way.
  const SentDate texts = frame.Shown ? AsSent(date, *frame.Shown) : Sent(date);
  AppendTextPair(link, "year", texts.YearText);
  AppendTextPair(link, "month", MonthText(date));
  AppendTextPair(link, "day", texts.DayText);
}

void AppendKindPart(std::string& link, const EntryLinkFrame& frame, const EntryRow& entry) {
  const std::string& userIdText = frame.UserIdText;
  switch (entry.Kind) {
    case EntryKind::Appointment: {
      // Shown on a later day of its run, it links with the whole appointment.
      const ExtendedAppointment* extension = entry.Extension ? &*entry.Extension : nullptr;
      link += "view=Edit_Appointment&";
      // Date, slot and duration must all come from the same source: mixing the extension's start
      // with the shown day's slot would describe another appointment.
      AppendDatePairs(link, frame, extension ? extension->StartDate : entry.Day);
      AppendParticipantPairs(link, userIdText, entry);
      AppendPair(link, "timeslot", std::to_string(extension ? extension->StartSlot : entry.Slot));
      AppendPair(link, "duration", std::to_string(extension ? extension->Length : entry.Duration));
      break;
    }
    case EntryKind::TimedNote:
    case EntryKind::DayNote:
      link += "view=Edit_Note&";
      AppendDatePairs(link, frame, entry.Day);
      AppendParticipantPairs(link, userIdText, entry);
      // A day note has no slot, so the word "None" stands where a timed note sends its number.
      AppendPair(link, "timeslot", entry.Kind == EntryKind::TimedNote ? std::to_string(entry.Slot) : "None");
      break;
    case EntryKind::Away:
    case EntryKind::AllDay:
      // A span links with its first day and its length in days.
      link += "view=Edit_Daily&";
      AppendDatePairs(link, frame, entry.Day);
      AppendParticipantPairs(link, userIdText, entry);
      AppendPair(link, "duration", std::to_string(entry.Duration));
      break;
    default:
      // Other kinds get neither a form nor an entry id; the link then holds just the address and,
      // if there is one, the view part.
      return;
  }
  AppendTextPair(link, "entryid", entry.EntryId.Text);
}

}  // namespace

void AppendEntryLink(std::string& text, const EntryLinkFrame& frame, const EntryRow& entry) {
  text += "<A HREF=\"";
  AppendPageText(text, frame.ScriptUrl);
  text += '?';
  AppendKindPart(text, frame, entry);
  // Without a view to return to, the query simply ends with the "&" after the entry id.
  if (!frame.ViewOld.empty()) AppendViewPart(text, frame.ViewOld, frame.UserIdList, frame.GroupIdList);
  text += "\">";
  // The tag is already closed here, so the mark becomes the first part of the link's text. The
  // link itself stays open: the caller adds its text and the closing tag.
  if (frame.Series && entry.Kind == EntryKind::Appointment && frame.Series->SeriesOf(entry.EntryId.Value))
    text += RepeatMark;
}

std::string BuildEntryLink(const EntryLinkFrame& frame, const EntryRow& entry) {
  std::string link;
  AppendEntryLink(link, frame, entry);
  return link;
}
