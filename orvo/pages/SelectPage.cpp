#include "orvo/pages/SelectPage.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"

namespace {

const SelectViewRequest& Record() {
  if (!VavData.SelectViewData) throw DiaryError("No request record for the view selection page");
  return *VavData.SelectViewData;
}

// Texts of the request go into the page as page text, viewold included.
std::string YearValue() { return PageText(Record().Date.Year.Text); }
std::string MonthValue() { return PageText(Record().Date.Month.Text); }
std::string DayValue() { return PageText(Record().Date.Day.Text); }
std::string ViewUserListValue() { return PageText(Record().UserIdList); }
std::string ViewGroupListValue() { return PageText(Record().GroupIdList); }
std::string OldViewValue() { return PageText(Record().ViewOld); }

}  // namespace

void RenderSelectPage(const SiteConfig& site) {
  Record();
  WritePage(site, "viewtemplate.htm", "view.htm",
            {
                Placeholder("***YEAR***", YearValue),
                Placeholder("***MONTH***", MonthValue),
                Placeholder("***DAY***", DayValue),
                Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                Placeholder("***METHOD***", MethodValue),
                Placeholder("***USER_ID***", UserIdValue),
                Placeholder("***USER_LIST***", [&site] { return BuildUserOptions(site); }),
                Placeholder("***GROUP_LIST***", [&site] { return BuildGroupOptions(site); }),
                Placeholder("***USER_CHECKBOXES***", [&site] { return BuildUserCheckboxes(site); }),
                Placeholder("***GROUP_CHECKBOXES***", [&site] { return BuildGroupCheckboxes(site); }),
                Placeholder("***VIEW_USER_LIST***", ViewUserListValue),
                Placeholder("***VIEW_GROUP_LIST***", ViewGroupListValue),
                Placeholder("***OLD_VIEW***", OldViewValue),
            });
}
