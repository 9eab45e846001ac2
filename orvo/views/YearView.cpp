#include "orvo/views/YearView.h"

#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/views/DatUtils.h"

namespace {

// The calendar's first year: the previous-year link stops there.
constexpr int32_t FirstYear = 1990;

// Page state: the number of the next cell "***DAY_OF_MONTH***" numbers, and whether
// a week row is being commented out.
int32_t CellCounter = 1;
bool WeekHidden = false;

const tMonthViewData& Record() {
  if (!VavData.MonthViewData) throw DiaryError("No request record for the month page");
  return *VavData.MonthViewData;
}

bool OutsideMonth(int32_t cell) { return cell < Record().FirstWeekday || cell >= Record().EndCell; }

std::string MonthYearValue() { return PageText(Record().Date.Month.Text + " " + Record().Date.Year.Text); }
std::string YearValue() { return PageText(Record().Date.Year.Text); }
std::string MonthValue() { return PageText(Record().Date.Month.Text); }

std::string PreviousYearValue() {
  const int32_t year = Record().Date.Year.Value;
  return NumberText(year > FirstYear ? year - 1 : year);
}

// The month before or after the shown one: its name and its year.
tDate MonthStep(int32_t step) {
  const tDate& shown = Record().Date;
  int32_t month = MonthNumber(shown.Month.Text) + step;
  int64_t year = shown.Year.Value;
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  tDate date;
  MonthName(month, date.Month.Text);
  date.Year.Text = NumberText(year);
  return date;
}

std::string NextYearValue() { return NumberText(static_cast<int64_t>(Record().Date.Year.Value) + 1); }

std::string DayOfMonthValue() {
  const int32_t cell = CellCounter++;
  if (OutsideMonth(cell)) return "";
  return NumberText(cell - Record().FirstWeekday + 1);
}

// The day of the row's Monday, or 1 for a first row that starts before the month.
std::string DayInWeekValue() {
  if (WeekHidden) return "";
  const int32_t offset = CellCounter - Record().FirstWeekday;
  return offset > 0 ? NumberText(offset + 1) : "1";
}

// A row whose first cell lies after the month's last day is commented out whole.
std::string StartWeekCommentValue() {
  if (CellCounter < Record().EndCell) {
    WeekHidden = false;
    return "";
  }
  WeekHidden = true;
  return "<!---";
}

std::string EndWeekCommentValue() {
  if (!WeekHidden) return "";
  WeekHidden = false;
  return "--->";
}

// Describes the cell the next "***DAY_OF_MONTH***" numbers.
std::string StartDayCommentValue() { return OutsideMonth(CellCounter) && !WeekHidden ? "<!---" : ""; }
// Describes the cell the last "***DAY_OF_MONTH***" numbered.
std::string EndDayCommentValue() { return OutsideMonth(CellCounter - 1) && !WeekHidden ? "--->" : ""; }

std::string UserNameValue() { return PageText(VavData.UserName); }
std::string UserIdListValue() { return PageText(Record().UserIdList); }
std::string GroupIdListValue() { return PageText(Record().GroupIdList); }

// Today's cell is the one the next "***DAY_OF_MONTH***" numbers, when the texts agree.
std::string ColourValue() {
  if (OutsideMonth(CellCounter)) return "";
  std::string year = "Current", month = "Current", day = "Current";
  ResolveCurrent(year, month, day);
  const tMonthViewData& record = Record();
  const bool today = year == record.Date.Year.Text && month == record.Date.Month.Text &&
                     day == NumberText(CellCounter - record.FirstWeekday + 1);
  return today ? "bgcolor=\"#FF9898\"" : "";
}

}  // namespace

void RenderMonthPage() {
  Record();
  CellCounter = 1;
  WeekHidden = false;
  WritePage("monthtemplate.htm", "month.htm",
            {
                Placeholder("***PREVIOUS_MONTH(MONTH)***", [] { return MonthStep(-1).Month.Text; }),
                Placeholder("***PREVIOUS_MONTH(YEAR)***", [] { return MonthStep(-1).Year.Text; }),
                Placeholder("***NEXT_MONTH(MONTH)***", [] { return MonthStep(1).Month.Text; }),
                Placeholder("***NEXT_MONTH(YEAR)***", [] { return MonthStep(1).Year.Text; }),
                Placeholder("***MONTH+YEAR***", MonthYearValue),
                Placeholder("***YEAR***", YearValue),
                Placeholder("***PREVIOUS_YEAR***", PreviousYearValue),
                Placeholder("***NEXT_YEAR***", NextYearValue),
                Placeholder("***MONTH***", MonthValue),
                Placeholder("***DAY_OF_MONTH***", DayOfMonthValue),
                Placeholder("***DAY_IN_WEEK***", DayInWeekValue),
                Placeholder("***START_WEEK_COMMENT***", StartWeekCommentValue),
                Placeholder("***END_WEEK_COMMENT***", EndWeekCommentValue),
                Placeholder("***START_DAY_COMMENT***", StartDayCommentValue),
                Placeholder("***END_DAY_COMMENT***", EndDayCommentValue),
                Placeholder("***USER_NAME***", UserNameValue),
                Placeholder("***USER_ID***", UserIdValue),
                Placeholder("***USER_ID_LIST***", UserIdListValue),
                Placeholder("***GROUP_ID_LIST***", GroupIdListValue),
                Placeholder("***ORVO_PATH***", OrvoPathValue),
                Placeholder("***METHOD***", MethodValue),
                Placeholder("***COLOUR***", ColourValue),
            });
}
