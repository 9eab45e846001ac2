#include "orvo/pages/PreferencesPage.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/MainPage.h"
#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "base/Errors.h"
#include "orvo/request/Identity.h"
#include "base/IniFile.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/calendar/Dates.h"

namespace {

bool HoldsLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

}  // namespace

Answer WritePreferencesPage(const SiteConfig& site, const Viewer& viewer, const PreferencesViewRequest& request) {
  const ListSelection users = SelectionBy(request.Users);
  const ListSelection groups = SelectionBy(request.Groups);
  return WritePage(site, viewer, "preferencestemplate.htm", "preferences.htm",
                   {
                       Placeholder("***ORVO_PATH***", [&] { return OrvoPathValue(site); }),
                       Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
                       Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
                       Placeholder("***USER_NAME***", [&] { return PageText(PersonName(viewer.Name)); }),
                       Placeholder("***USER_LIST***", [&] { return BuildUserOptions(site, users); }),
                       Placeholder("***GROUP_LIST***", [&] { return BuildGroupOptions(site, groups); }),
                       Placeholder("***REFRESH_RATE***", [&] { return NumberText(request.Refresh); }),
                   });
}

Answer SavePreferences(const SiteConfig& site, const Viewer& viewer, const PreferencesChange& preferences) {
  const std::string path = PreferenceFilePath(site, viewer.IdText);
  // Refused before the first write, so a refused save leaves the file as it was
  // rather than with "users" changed and "groups" not.
  if (HoldsLineBreak(preferences.Users) || HoldsLineBreak(preferences.Groups))
    throw DiaryError("Preference value with a line break refused for " + path);
  IniWriteString(path, "View", "users", preferences.Users);
  IniWriteString(path, "View", "groups", preferences.Groups);
  // A rate that was not a number keeps the one saved before.
  if (preferences.Refresh >= 0) IniWriteString(path, "View", "refresh", NumberText(preferences.Refresh));
  // The main page is not rewritten: the browser goes to the one last written. A user
  // who never opened it would land on a missing page, so only then is it written.
  const std::string mainPage = "diary2.htm";
  if (!FileExists(site.DiaryPath + viewer.IdText + "/" + mainPage) && FileExists(site.DiaryPath + mainPage))
    WriteMainPage(site, viewer);
  return Answer("/diary/" + viewer.IdText + "/" + mainPage);
}
