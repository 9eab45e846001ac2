/*
 * Fills the page on which a viewer picks whose diaries to see. The users and groups of the request
 * are turned into selections once, and both the option lists and the checkboxes are built from
 * them, so the two forms of choice show the same state. The date, the lists and the old view of
 * the request are also put back into the page as text.
 */
#include "orvo/pages/SelectPage.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"

// Texts of the request go into the page as page text, viewold included.
Answer WriteSelectPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                       const SelectViewRequest& request, bool members, const Directory& people) {
  // The steps below hold references to these two selections, so they must outlive the WritePage
  // call.
  const ListSelection users = SelectionBy(request.UserIdList);
  const ListSelection groups = SelectionBy(request.GroupIdList);
  // Year and day repeat the text of the request, while the month is formatted anew from the parsed
  // date. The members flag checks exactly one of the two group placeholders.
  return WritePage(site, files, viewer, "viewtemplate.htm", "view.htm",
                   {
                       Placeholder("***YEAR***", [&] { return PageText(request.Date.YearText); }),
                       Placeholder("***MONTH***", [&] { return PageText(MonthText(request.Date.Value)); }),
                       Placeholder("***DAY***", [&] { return PageText(request.Date.DayText); }),
                       Placeholder("***ORVO_PATH***", [&] { return OrvoPathValue(site); }),
                       Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
                       Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
                       Placeholder("***USER_LIST***", [&] { return BuildUserOptions(people, users); }),
                       Placeholder("***GROUP_LIST***", [&] { return BuildGroupOptions(people, groups); }),
                       Placeholder("***GROUP_ONLY_CHECKED***", [&] { return std::string(members ? "" : "checked"); }),
                       Placeholder("***GROUP_MEMBERS_CHECKED***", [&] { return std::string(members ? "checked" : ""); }),
                       Placeholder("***USER_CHECKBOXES***", [&] { return BuildUserCheckboxes(people, users); }),
                       Placeholder("***GROUP_CHECKBOXES***", [&] { return BuildGroupCheckboxes(people, groups); }),
                       Placeholder("***VIEW_USER_LIST***", [&] { return PageText(request.UserIdList.Text()); }),
                       Placeholder("***VIEW_GROUP_LIST***", [&] { return PageText(request.GroupIdList.Text()); }),
                       Placeholder("***OLD_VIEW***", [&] { return PageText(request.ViewOld); }),
                   });
}
