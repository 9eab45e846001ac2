#include "orvo/pages/SubscribePage.h"

#include <variant>
#include <vector>

#include <ctime>

#include "orvo/calendar/Dates.h"
#include "orvo/entries/FormTokens.h"
#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "orvo/store/FeedAddresses.h"
#include "orvo/store/ListHelpers.h"
#include "orvo/store/Preferences.h"
#include "orvo/views/Names.h"

namespace {

// "Anna Berg, Team North": the diaries a list pair names.
std::string NamesOf(const SiteConfig& site, FileCache& files, const std::string& users, const std::string& groups) {
  std::string names;
  for (const std::string* list : {&users, &groups}) {
    ForEachListId(*list, [&](const std::string&, int32_t id) {
      const std::string name = ParticipantName(site, files, id);
      if (!name.empty()) names += (names.empty() ? "" : ", ") + name;
    });
  }
  return names.empty() ? "nobody" : names;
}

std::string Shows(const SiteConfig& site, FileCache& files, const Viewer& viewer, const FeedAddress& address) {
  if (address.UserIdList == viewer.IdText && address.GroupIdList == "0") return "Your diary";
  return NamesOf(site, files, address.UserIdList, address.GroupIdList);
}

std::string HiddenField(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + HtmlAttribute(value) + "\">";
}

// The hidden fields every form of the page sends: who asks, and what they were viewing.
std::string CommonFields(const Viewer& viewer, const SubscribeRequest& request) {
  std::string fields = HiddenField("userid", viewer.IdText);
  if (!request.UserIdList.empty()) {
    fields += HiddenField("useridlist", request.UserIdList);
    fields += HiddenField("groupidlist", request.GroupIdList);
  }
  return fields;
}

std::string AddressRows(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                        const SubscribeRequest& request) {
  const std::vector<FeedAddress> addresses = FeedAddressesOf(site.AdminPath, viewer.Id);
  if (addresses.empty()) return "<tr><td colspan=\"4\" id=\"no-addresses\">You have no secret addresses.</td></tr>";
  std::string rows;
  for (const FeedAddress& address : addresses) {
    rows += "<tr class=\"feed-address\" data-address=\"" + HtmlAttribute(address.Id) + "\"><td><code>" +
            PageText(MaskedFeedAddressPath(address)) + "</code></td><td>" +
            PageText(Shows(site, files, viewer, address)) + "</td><td>" + PageText(address.Created) + "</td><td>" +
            "<form method=\"post\" action=\"" + HtmlAttribute(site.ScriptUrl) + "\">" +
            HiddenField("action", "Revoke_Feed") + HiddenField("address", address.Id) + CommonFields(viewer, request) +
            // Each revoke form its own token: one may be used after another from this page.
            HiddenField("formtoken", IssueFormToken(files, site.DiaryPath + viewer.IdText + "/", std::time(nullptr))) +
            "<button type=\"submit\" class=\"revoke\">Revoke</button></form></td></tr>";
  }
  return rows;
}

std::string NewAddressBlock(const std::string& path) {
  if (path.empty()) return "";
  return "<div class=\"new-address\" role=\"status\"><p><b>Your new address.</b> Copy it now: for your safety the "
         "diary shows it only this once. If you lose it, revoke it and make a new one.</p>"
         "<p><input type=\"text\" id=\"new-feed-address\" readonly size=\"80\" data-path=\"" +
         HtmlAttribute(path) + "\" value=\"" + HtmlAttribute(path) +
         "\"> <button type=\"button\" id=\"copy-address\">Copy</button> "
         "<span id=\"copied\" role=\"status\"></span></p></div>";
}

// "The diaries you were viewing" as a choice, when the page was opened from a view.
std::string ViewingChoice(const SiteConfig& site, FileCache& files, const SubscribeRequest& request) {
  if (request.UserIdList.empty()) return "";
  return "<li><label><input type=\"radio\" name=\"selection\" value=\"viewing\"> The diaries you were viewing: " +
         PageText(NamesOf(site, files, request.UserIdList, request.GroupIdList)) + "</label></li>";
}

std::vector<PlaceholderStep> Placeholders(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                          const SubscribeRequest& request, const std::string& newAddressPath) {
  const ViewPreferences preferences = ReadViewPreferences(site, viewer);
  // The values are computed while the page is written, after this returns.
  static const std::string noGroup = "0";
  return {
      Placeholder("***ORVO_PATH***", [&] { return OrvoPathValue(site); }),
      Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
      Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
      Placeholder("***NEW_ADDRESS***", [&, newAddressPath] { return NewAddressBlock(newAddressPath); }),
      Placeholder("***ADDRESS_ROWS***", [&] { return AddressRows(site, files, viewer, request); }),
      Placeholder("***COMMON_FIELDS***", [&] { return CommonFields(viewer, request); }),
      Placeholder("***GROUP_LIST***", [&site, &files] {
        return BuildGroupOptions(Directory{std::nullopt, LoadGroupEntries(site, files)}, SelectionBy(noGroup));
      }),
      Placeholder("***PREFERRED_DIARIES***",
                  [&, preferences] { return PageText(NamesOf(site, files, preferences.Users, preferences.Groups)); }),
      Placeholder("***VIEWING_CHOICE***", [&] { return ViewingChoice(site, files, request); }),
  };
}

}  // namespace

Answer WriteSubscribePage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                          const SubscribeRequest& request) {
  return WritePage(site, files, viewer, SubscribeTemplateName, SubscribePageName,
                   Placeholders(site, files, viewer, request, ""));
}

Answer SubscribePageShowingNewAddress(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                      const SubscribeRequest& request, const std::string& newAddressPath) {
  auto page = RenderPage(site, files, viewer, SubscribeTemplateName, Placeholders(site, files, viewer, request, newAddressPath));
  if (auto* refusal = std::get_if<Answer>(&page)) return std::move(*refusal);
  Answer answer = DirectAnswer("", "text/html; charset=utf-8", std::move(std::get<std::string>(page)));
  answer.Headers.push_back("Cache-Control: no-store");
  return answer;
}
