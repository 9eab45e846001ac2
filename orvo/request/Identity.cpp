#include "orvo/request/Identity.h"

#include <utility>

#include "base/Errors.h"
#include "base/IniFile.h"
#include "orvo/calendar/Dates.h"
#include "orvo/request/Origin.h"
#include "orvo/request/Params.h"
#include "orvo/store/SiteConfig.h"
#include "base/AdminRecords.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/FileOps.h"

namespace {

std::string SessionFilePath(const SiteConfig& site, const Viewer& viewer) {
  return site.DiaryPath + viewer.IdText + "/session.ini";
}

// Who asks, before their name and form method are known.
Viewer Asking(std::string idText, int32_t id) {
  Viewer viewer;
  viewer.IdText = std::move(idText);
  viewer.Id = id;
  return viewer;
}

// The user named by "userid" or "logon" (named tells whether either was given); nullopt
// when neither identifies a user.
std::optional<Viewer> IdentityFromRequest(const SiteConfig& site, FileCache& files, std::string& workingText,
                                          bool& named) {
  const Parameter userId = GetParameter("userid", workingText);
  if (userId.Found) {
    named = true;
    // The id names the user's folder: only a user's own decimal id ("01" or "+1" would
    // name a folder that does not exist).
    const auto number = TextToInteger(userId.Value);
    if (!number || NumberText(*number) != userId.Value) return std::nullopt;
    if (StandingOfUser(site, files, *number) == UserStanding::Unknown) return std::nullopt;
    return Asking(userId.Value, *number);
  }
  const Parameter logon = GetParameter("logon", workingText);
  if (!logon.Found) return std::nullopt;
  named = true;
  const int32_t id = FindUserByLogon(site, files, logon.Value);
  if (id <= 0) return std::nullopt;
  return Asking(std::to_string(id), id);
}

// With a login from the web server, the request may only name that user.
std::optional<Viewer> IdentityAgreeingWithLogin(const SiteConfig& site, FileCache& files, const std::string& remoteUser,
                                                bool named, std::optional<Viewer> identified) {
  const int32_t loginId = FindUserByLogon(site, files, remoteUser);
  if (loginId <= 0) return std::nullopt;
  if (!named) return Asking(std::to_string(loginId), loginId);
  if (identified && identified->Id == loginId) return identified;
  return std::nullopt;
}

}  // namespace

std::optional<Viewer> EstablishIdentity(const SiteConfig& site, FileCache& files, std::string& workingText) {
  bool named = false;
  std::optional<Viewer> viewer = IdentityFromRequest(site, files, workingText, named);
  const std::string remoteUser = CgiVariable("REMOTE_USER").value_or("");
  if (!remoteUser.empty()) {
    viewer = IdentityAgreeingWithLogin(site, files, remoteUser, named, std::move(viewer));
  } else if (site.RequireLogin) {
    return std::nullopt;
  }
  if (!viewer) return std::nullopt;
  viewer->Name = GetUserName(site, files, viewer->Id).substr(0, MaxNameLength);
  const Parameter method = GetParameter("methodtouse", workingText);
  // A page of another site may show the diary, but not change how its forms are sent.
  if (method.Found && RequestFromOwnPages()) IniWriteString(SessionFilePath(site, *viewer), "Config", "Form method", method.Value);
  viewer->FormMethod = IniFile::Read(SessionFilePath(site, *viewer)).String("Config", "Form method", "Post");
  return viewer;
}
