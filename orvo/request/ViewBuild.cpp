/*
 * Turns the text of a request into checked values for the parsers. The lookups take parameters out
 * of the shared workingText, so the order of calls matters; the conversions work on the texts
 * found and touch no shared state. Both report failure as nullopt, and the caller picks the
 * refusal: MissingParameter after a lookup, InvalidParameter after a conversion.
 */
#include "orvo/request/ViewBuild.h"

#include "orvo/request/Params.h"
#include "orvo/calendar/Dates.h"

namespace {

// Day and year beyond these would address bytes outside a year file.
constexpr int32_t MaxDay = 31;
constexpr int32_t MaxYear = 9999;

}  // namespace

Refusal MissingParameter() { return {Error005, ""}; }

Refusal InvalidParameter() { return {Error004, ""}; }

std::optional<std::vector<std::string>> LookUpParameters(std::string& workingText,
                                                         std::initializer_list<const char*> names) {
  std::vector<std::string> values;
  for (const char* name : names) {
    Parameter parameter = GetParameter(name, workingText);
    // One absent name drops the values gathered so far, yet the text of the names before it is
    // already consumed.
    if (!parameter.Found) return std::nullopt;
    values.push_back(std::move(parameter.Value));
  }
  return values;
}

std::optional<std::string> LookUpTimeSlot(std::string& workingText) {
  Parameter parameter = GetParameter("timeslot", workingText);
  if (!parameter.Found) parameter = GetParameter("\xD7lot", workingText);
  if (!parameter.Found) return std::nullopt;
  return std::move(parameter.Value);
}

std::optional<SentDate> ConvertDate(const std::string& yearText, const std::string& monthText,
                                    const std::string& dayText, const Date* today) {
  // Each text is resolved by itself, so year "Current" with month "March" and day "5" means 5
  // March of this year. With a null today, "Current" stays as it is and fails to convert.
  auto resolved = [today](const std::string& text, std::string (*current)(const Date&)) {
    return today != nullptr && text == "Current" ? current(*today) : text;
  };
  SentDate date;
  date.YearText = resolved(yearText, YearText);
  date.DayText = resolved(dayText, DayText);
  // The month is known by its name only, so its text is not kept: it is printed from the number.
  const auto year = TextToInteger(date.YearText), day = TextToInteger(date.DayText);
  const auto month = MonthNumber(resolved(monthText, MonthText));
  if (!year || !month || !day) return std::nullopt;
  date.Value = {*year, *month, *day};
  if (date.Value.Day < 1 || date.Value.Day > MaxDay) return std::nullopt;
  if (date.Value.Year < 1 || date.Value.Year > MaxYear) return std::nullopt;
  return date;
}

std::optional<TextNumber> ConvertNoneOrInteger(const std::string& text) {
  // The text "None" is kept beside the -1; ParseAppointmentView compares that text to recognise a
  // new entry.
  if (text == "None") return TextNumber{text, -1};
  return ConvertInteger(text);
}

std::optional<TextNumber> ConvertInteger(const std::string& text) {
  const auto number = TextToInteger(text);
  if (!number) return std::nullopt;
  return TextNumber{text, *number};
}
