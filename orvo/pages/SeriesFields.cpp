#include "orvo/pages/SeriesFields.h"

#include "orvo/pages/Html.h"
#include "orvo/store/Series.h"

std::string SeriesScopeFields(const SiteConfig& site, FileCache& files, int32_t entryId) {
  const auto seriesId = ReadSeriesIndex(files, site.DiaryPath).SeriesOf(entryId);
  if (!seriesId) return "";
  const auto record = ReadSeriesRecord(files, site.DiaryPath, *seriesId);
  if (!record) return "";
  return "<fieldset class=\"series-scope\">\n<legend>Repeats " + PageText(RuleInWords(record->Rule)) +
         "</legend>\n"
         "<input type=\"hidden\" name=\"seriesid\" value=\"" + std::to_string(*seriesId) + "\">\n"
         "<label><input type=\"radio\" name=\"seriesscope\" value=\"this\" checked> Only this one</label>\n"
         "<label><input type=\"radio\" name=\"seriesscope\" value=\"following\"> This and the following</label>\n"
         "<label><input type=\"radio\" name=\"seriesscope\" value=\"all\"> The whole series</label>\n"
         "</fieldset>\n";
}
