#include "orvo/pages/PreferencesPage.h"

#include "orvo/pages/Lists.h"
#include "orvo/pages/MainPage.h"
#include "orvo/views/Names.h"
#include "orvo/pages/Template.h"
#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "orvo/request/Identity.h"
#include "base/IniFile.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/calendar/Dates.h"

namespace {

const PreferencesViewRequest& ViewRecord() {
  if (!VavData.PreferencesViewData) throw DiaryError("No request record for the preferences page");
  return *VavData.PreferencesViewData;
}

const PreferencesChange& ActionRecord() {
  if (!VavData.PreferencesActionData) throw DiaryError("No request record for saving the preferences");
  return *VavData.PreferencesActionData;
}

std::string UserNameValue() { return PageText(PersonName(VavData.UserName)); }

std::string RefreshRateValue() { return NumberText(ViewRecord().Refresh); }

bool HoldsLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

}  // namespace

void RenderPreferencesPage(const SiteConfig& site) {
  ViewRecord();
  WritePage(site, "preferencestemplate.htm", "preferences.htm",
            {
                Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                Placeholder("***METHOD***", MethodValue),
                Placeholder("***USER_ID***", UserIdValue),
                Placeholder("***USER_NAME***", UserNameValue),
                Placeholder("***USER_LIST***", [&site] { return BuildUserOptions(site); }),
                Placeholder("***GROUP_LIST***", [&site] { return BuildGroupOptions(site); }),
                Placeholder("***REFRESH_RATE***", RefreshRateValue),
            });
}

void SavePreferences(const SiteConfig& site) {
  const PreferencesChange& preferences = ActionRecord();
  // Refused before the first write, so a refused save leaves the file as it was
  // rather than with "users" changed and "groups" not.
  if (HoldsLineBreak(preferences.Users) || HoldsLineBreak(preferences.Groups))
    throw DiaryError("Preference value with a line break refused for " + PreferenceFilePath(site, VavData.UserIdText));
  const std::string path = PreferenceFilePath(site, VavData.UserIdText);
  IniWriteString(path, "View", "users", preferences.Users);
  IniWriteString(path, "View", "groups", preferences.Groups);
  // A rate that was not a number keeps the one saved before.
  if (preferences.Refresh >= 0) IniWriteString(path, "View", "refresh", NumberText(preferences.Refresh));
  // The main page is not rewritten: the browser goes to the one last written. A user
  // who never opened it would land on a missing page, so only then is it written.
  const std::string mainPage = "diary2.htm";
  if (!FileExists(site.DiaryPath + VavData.UserIdText + "/" + mainPage) && FileExists(site.DiaryPath + mainPage))
    RenderMainPage(site);
  SetAnswer("/diary/" + VavData.UserIdText + "/" + mainPage);
}
