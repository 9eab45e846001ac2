/*
 * Rewrites the address of a page under /diary/ as the query text of a live view. The address is
 * narrowed from left to right: the query is cut off, the prefix checked, the user id taken up to
 * the next slash and the rest matched to a page name. A step that fails gives nullopt. Of the
 * address itself, only the digits of the id reach the result.
 */
#include "orvo/request/MissingPage.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "orvo/pages/PageFiles.h"

namespace {

constexpr std::string_view DiaryPrefix = "/diary/";

// "7" passes; "", "0" and "007" do not.
bool IsUserId(std::string_view text) {
  return !text.empty() && text.size() <= 10 && text.front() != '0' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The page name of "p/<key>-<name>" or, as an earlier version wrote them, "<name>".
std::optional<std::string> PageNameIn(std::string_view rest) {
  const std::string folder = std::string(PageFolderName) + "/";
  if (rest.starts_with(folder)) return PageNameOfFile(rest.substr(folder.size()));
  if (std::find(std::begin(PageNames), std::end(PageNames), rest) == std::end(PageNames)) return std::nullopt;
  return std::string(rest);
}

}  // namespace

std::optional<std::string> MissingPageRequest(const std::string& path) {
  std::string_view address = path;
  address = address.substr(0, address.find('?'));
  if (!address.starts_with(DiaryPrefix)) return std::nullopt;
  address.remove_prefix(DiaryPrefix.size());
  const size_t slash = address.find('/');
  if (slash == std::string_view::npos || !IsUserId(address.substr(0, slash))) return std::nullopt;
  const std::string user = "&userid=" + std::string(address.substr(0, slash));
  const auto page = PageNameIn(address.substr(slash + 1));
  if (!page) return std::nullopt;
  const std::string today = "&year=Current&month=Current&day=Current";
  // With "week.htm" as the page, "/diary/12/week.htm?x=1" becomes
  // "view=Week&year=Current&month=Current&day=Current&userid=12".
  if (*page == "day.htm") return "view=Day" + today + user;
  if (*page == "week.htm") return "view=Week" + today + user;
  if (*page == "month.htm") return "view=Month&year=Current&month=Current" + user;
  return "view=Main" + user;
}
