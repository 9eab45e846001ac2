#include "orvo/request/Identity.h"

#include "orvo/request/Context.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "orvo/request/Params.h"
#include "orvo/store/SiteConfig.h"
#include "base/AdminRecords.h"
#include "orvo/store/FileOps.h"

namespace {

std::string SessionFilePath(const SiteConfig& site) { return site.DiaryPath + VavData.UserIdText + "/session.ini"; }

// The id and text named by "userid" or "logon"; false when neither identifies a user.
bool IdentityFromRequest(const SiteConfig& site, std::string& workingText, bool& named) {
  const Parameter userId = GetParameter("userid", workingText);
  if (userId.Found) {
    named = true;
    const auto number = TextToInteger(userId.Value);
    if (!number) return false;
    VavData.UserIdText = userId.Value;
    VavData.UserId = *number;
    return true;
  }
  const Parameter logon = GetParameter("logon", workingText);
  if (!logon.Found) return false;
  named = true;
  const int32_t id = FindUserByLogon(site, logon.Value);
  if (id <= 0) return false;
  VavData.UserId = id;
  VavData.UserIdText = std::to_string(id);
  return true;
}

// With a login from the web server, the request may only name that user.
bool IdentityAgreesWithLogin(const SiteConfig& site, const std::string& remoteUser, bool named, bool identified) {
  const int32_t loginId = FindUserByLogon(site, remoteUser);
  if (loginId <= 0) return false;
  if (!named) {
    VavData.UserId = loginId;
    VavData.UserIdText = std::to_string(loginId);
    return true;
  }
  return identified && VavData.UserId == loginId;
}

}  // namespace

std::string PreferenceFilePath(const SiteConfig& site) { return site.AdminPath + VavData.UserIdText + ".ini"; }

bool EstablishIdentity(const SiteConfig& site, std::string& workingText) {
  bool named = false;
  const bool identified = IdentityFromRequest(site, workingText, named);
  const std::string remoteUser = CgiVariable("REMOTE_USER").value_or("");
  if (!remoteUser.empty()) {
    if (!IdentityAgreesWithLogin(site, remoteUser, named, identified)) return false;
  } else if (site.RequireLogin || !identified) {
    return false;
  }
  VavData.UserName = GetUserName(site, VavData.UserId).substr(0, MaxNameLength);
  const Parameter method = GetParameter("methodtouse", workingText);
  if (method.Found) IniWriteString(SessionFilePath(site), "Config", "Form method", method.Value);
  VavData.FormMethod = IniReadString(SessionFilePath(site), "Config", "Form method", "Post");
  return true;
}
