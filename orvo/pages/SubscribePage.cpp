/*
 * Builds the page where a viewer makes, sees and revokes secret feed addresses. Placeholders
 * prepares the steps for both ways of answering: WriteSubscribePage writes the ordinary page
 * through WritePage, and SubscribePageShowingNewAddress renders the same template but returns the
 * text directly, because it holds a new address in full. The list of existing addresses shows them
 * masked.
 */
#include "orvo/pages/SubscribePage.h"

#include <variant>
#include <vector>

#include "orvo/calendar/Dates.h"
#include "orvo/pages/Lists.h"
#include "orvo/pages/Template.h"
#include "orvo/store/FeedAddresses.h"

namespace {

// Escapes the value but not the name, so callers must pass a plain literal as name.
std::string HiddenField(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + HtmlAttribute(value) + "\">";
}

// The hidden fields every form of the page sends: who asks, and what they were viewing.
std::string CommonFields(const Viewer& viewer, const SubscribeRequest& request) {
  std::string fields = HiddenField("userid", viewer.IdText);
  // The user list decides for both: without one, the group list is not sent either.
  if (!request.UserIdList.Text().empty()) {
    fields += HiddenField("useridlist", request.UserIdList.Text());
    fields += HiddenField("groupidlist", request.GroupIdList.Text());
  }
  return fields;
}

// Each address gets a row with its own form, which carries the id of that address and the form
// token listed with it, so one button revokes one address. The rows have four cells, which the
// colspan of the empty case matches.
std::string AddressRows(const SiteConfig& site, const Viewer& viewer, const SubscribePageModel& page) {
  if (page.Addresses.empty()) return "<tr><td colspan=\"4\" id=\"no-addresses\">You have no secret addresses.</td></tr>";
  std::string rows;
  for (const ListedAddress& listed : page.Addresses) {
    const FeedAddress& address = listed.Address;
    rows += "<tr class=\"feed-address\" data-address=\"" + HtmlAttribute(address.Id) + "\"><td><code>" +
            PageText(MaskedFeedAddressPath(address)) + "</code></td><td>" + PageText(listed.Shows) + "</td><td>" +
            PageText(address.Created) + "</td><td>" + "<form method=\"post\" action=\"" +
            HtmlAttribute(site.ScriptUrl) + "\">" + HiddenField("action", "Revoke_Feed") +
            HiddenField("address", address.Id) + CommonFields(viewer, page.Request) +
            HiddenField("formtoken", listed.FormToken) +
            "<button type=\"submit\" class=\"revoke\">Revoke</button></form></td></tr>";
  }
  return rows;
}

// An empty path means that no address was just made, and the block disappears from the page.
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
std::string ViewingChoice(const SubscribePageModel& page) {
  if (page.Request.UserIdList.Text().empty()) return "";
  return "<li><label><input type=\"radio\" name=\"selection\" value=\"viewing\"> The diaries you were viewing: " +
         PageText(page.ViewingNames) + "</label></li>";
}

// The steps keep references to site, viewer and page, which must outlive the returned vector. The
// new path is captured as a copy instead, so its step does not depend on the caller's string,
// which may be a temporary.
std::vector<PlaceholderStep> Placeholders(const SiteConfig& site, const Viewer& viewer, const SubscribePageModel& page,
                                          const std::string& newAddressPath) {
  // The values are computed while the page is written, after this returns.
  static const IdList noGroup("0");
  return {
      Placeholder("***ORVO_PATH***", [&] { return OrvoPathValue(site); }),
      Placeholder("***METHOD***", [&] { return MethodValueOf(viewer); }),
      Placeholder("***USER_ID***", [&] { return UserIdValueOf(viewer); }),
      Placeholder("***NEW_ADDRESS***", [&, newAddressPath] { return NewAddressBlock(newAddressPath); }),
      Placeholder("***ADDRESS_ROWS***", [&] { return AddressRows(site, viewer, page); }),
      Placeholder("***COMMON_FIELDS***", [&] { return CommonFields(viewer, page.Request); }),
      Placeholder("***GROUP_LIST***", [&] { return BuildGroupOptions(page.People, SelectionBy(noGroup)); }),
      Placeholder("***PREFERRED_DIARIES***", [&] { return PageText(page.PreferredNames); }),
      Placeholder("***VIEWING_CHOICE***", [&] { return ViewingChoice(page); }),
  };
}

}  // namespace

Answer WriteSubscribePage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                          const SubscribePageModel& page) {
  return WritePage(site, files, viewer, SubscribeTemplateName, SubscribePageName, Placeholders(site, viewer, page, ""));
}

// The full path is in this answer, so the text goes straight back to the browser and not through
// WritePage.
Answer SubscribePageShowingNewAddress(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                      const SubscribePageModel& page, const std::string& newAddressPath) {
  auto text = RenderPage(site, files, viewer, SubscribeTemplateName, Placeholders(site, viewer, page, newAddressPath));
  // RenderPage gives either the page text or a finished answer; the latter is passed on unchanged,
  // without the header added below.
  if (auto* refusal = std::get_if<Answer>(&text)) return std::move(*refusal);
  Answer answer = DirectAnswer("", "text/html; charset=utf-8", std::move(std::get<std::string>(text)));
  // Tells the browser and caches between not to keep a copy of the page with the address.
  answer.Headers.push_back("Cache-Control: no-store");
  return answer;
}
