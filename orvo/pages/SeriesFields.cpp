/*
 * Builds the part of a form that shows a series' rule and asks which occurrences a change is meant
 * for, with the series id as a hidden field.
 */
#include "orvo/pages/SeriesFields.h"

#include "orvo/pages/Html.h"

// "this" is checked from the start, so a form sent without touching the choice asks for the single
// occurrence.
std::string SeriesScopeFields(const std::optional<SeriesRecord>& series) {
  if (!series) return "";
  return "<fieldset class=\"series-scope\">\n<legend>Repeats " + PageText(RuleInWords(series->Rule)) +
         "</legend>\n"
         "<input type=\"hidden\" name=\"seriesid\" value=\"" + std::to_string(series->Id) + "\">\n"
         "<label><input type=\"radio\" name=\"seriesscope\" value=\"this\" checked> Only this one</label>\n"
         "<label><input type=\"radio\" name=\"seriesscope\" value=\"following\"> This and the following</label>\n"
         "<label><input type=\"radio\" name=\"seriesscope\" value=\"all\"> The whole series</label>\n"
         "</fieldset>\n";
}
