/*
 * Fills the preferences template from a PreferencesChoice: the user and group lists with the
 * chosen entries, the group display setting and the refresh rate, next to the viewer's id and
 * name. Each value is a placeholder step that WritePage is given together with the template and
 * page names.
 */
#include "orvo/pages/PreferencesPage.h"

#include "orvo/pages/Lists.h"
#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/calendar/Dates.h"

Answer WritePreferencesPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const PreferencesChoice& choice, const Directory& people) {
  // The selections are named locals because the list steps below refer to them while WritePage
  // runs.
  const ListSelection users = SelectionBy(choice.Users);
  const ListSelection groups = SelectionBy(choice.Groups);
  // Members drives both group boxes in opposite senses, so exactly one of the two placeholders
  // becomes "checked" and the other becomes empty.
  return WritePage(site, files, viewer, "preferencestemplate.htm", "preferences.htm",
                   {
                       Placeholder("***ORVO_PATH***", [&] { return OrvoPathValue(site); }),
                       Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
                       Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
                       Placeholder("***USER_NAME***", [&] { return PageText(PersonName(viewer.Name)); }),
                       Placeholder("***USER_LIST***", [&] { return BuildUserOptions(people, users); }),
                       Placeholder("***GROUP_LIST***", [&] { return BuildGroupOptions(people, groups); }),
                       Placeholder("***GROUP_ONLY_CHECKED***", [&] { return std::string(choice.Members ? "" : "checked"); }),
                       Placeholder("***GROUP_MEMBERS_CHECKED***", [&] { return std::string(choice.Members ? "checked" : ""); }),
                       Placeholder("***REFRESH_RATE***", [&] { return NumberText(choice.Refresh); }),
                   });
}
