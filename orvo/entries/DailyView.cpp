// The daily form: an entry of whole days, new (kind 7) or existing (kind 10).
#include "orvo/entries/DailyView.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Context.h"
#include "orvo/request/Errors.h"

namespace {

// Returns a reference into VavData, not a copy, so it holds only as long as that record stays in
// place.
const tDailyViewData& Record() {
  // A missing record ends in a DiaryError here, so the placeholders below can read its fields
  // without a test of their own.
  if (!VavData.DailyViewData) throw DiaryError("daily form without its request record");
  return *VavData.DailyViewData;
}

// Every kind other than KindEditDailyForm counts as a new entry, including one that is neither
// form.
bool Editing() { return VavData.RequestKind == KindEditDailyForm; }

}  // namespace

void RenderDailyForm() {
  const tDailyViewData& form = Record();
  // For a new entry the two markers put an HTML comment around whatever the template holds between
  // them; for an edit both are empty and that part shows. Both have to rest on the same test,
  // since an opening marker without its closing one would hide the rest of the page.
  const auto deleteStart = [] { return Editing() ? std::string() : std::string("<!--"); };
  const auto deleteEnd = [] { return Editing() ? std::string() : std::string("-->"); };
  // A duration of "None" is shown as 1 day, while OLD_DURATION still carries "None" itself.
  WritePage("dailytemplate.htm", "daily.htm",
            {Placeholder("***DURATION_DAYS***",
                         [&] { return form.Duration.Text == "None" ? std::string("1") : PageText(form.Duration.Text); }),
             Placeholder("***OLD_DURATION***", [&] { return PageText(form.Duration.Text); }),
             Placeholder("***YEAR***", [&] { return PageText(form.Date.Year.Text); }),
             Placeholder("***MONTH***", [&] { return PageText(form.Date.Month.Text); }),
             Placeholder("***DAY***", [&] { return PageText(form.Date.Day.Text); }),
             Placeholder("***USER_ID***", UserIdValue),
             Placeholder("***USER_LIST***", BuildUserOptions),
             Placeholder("***GROUP_LIST***", BuildGroupOptions),
             Placeholder("***OLD_USER_LIST***", [&] { return PageText(form.UserIdList); }),
             Placeholder("***OLD_GROUP_LIST***", [&] { return PageText(form.GroupIdList); }),
             Placeholder("***OLD_ENTRY_ID***", [&] { return PageText(form.EntryId.Text); }),
             Placeholder("***DIARY_ENTRY***", [&] { return PageText(form.EntryText); }),
             Placeholder("***START_DELETE_COMMENT***", deleteStart),
             Placeholder("***END_DELETE_COMMENT***", deleteEnd),
             Placeholder("***ORVO_PATH***", OrvoPathValue),
             Placeholder("***ACTION***", [] { return std::string(Editing() ? "Edit_Daily" : "Add_Daily"); })});
}
