/*
 * Parses the requests that show the subscription page and that create or revoke a feed address.
 * The parsers take their parameters out of workingText through GetParameter and return either a
 * typed request or a refusal, which separates missing from invalid input. Id lists go through
 * CleanList, where "0" stands for an empty list; the later checks compare against exactly that
 * text.
 */
#include "orvo/request/SubscribeParsers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/store/FeedAddresses.h"

namespace {

// Far above any real team; an address is read often and by anyone who holds it.
constexpr size_t MaxDiariesPerAddress = 500;

}  // namespace

// Drops zeros and repeats and keeps the first order: "5,0,5,12" becomes "5,12", while "" and "0,0"
// become "0". One item that is not a number voids the whole list.
std::optional<std::string> CleanList(const std::string& list) {
  std::vector<int32_t> ids;
  size_t from = 0;
  // For "3,7" from goes 0, 2, 4 and stops past the size of 3. The emptiness test is needed because
  // from = 0 would otherwise still parse one empty item.
  while (from <= list.size() && !list.empty()) {
    const size_t comma = std::min(list.find(',', from), list.size());
    const auto number = TextToInteger(list.substr(from, comma - from));
    if (!number) return std::nullopt;
    if (*number != 0 && std::find(ids.begin(), ids.end(), *number) == ids.end()) ids.push_back(*number);
    // Counted after zeros and repeats are dropped, so it is the 501st distinct id that fails.
    if (ids.size() > MaxDiariesPerAddress) return std::nullopt;
    from = comma + 1;
  }
  std::string clean;
  for (int32_t id : ids) clean += (clean.empty() ? "" : ",") + std::to_string(id);
  return clean.empty() ? "0" : clean;
}

namespace {

// The lists the page offers as "the diaries you were viewing"; empty when the request
// names none or names them badly.
void LookUpViewing(std::string& workingText, IdList& users, IdList& groups) {
  // Both lists are looked up before the early return, so both are cut out of workingText even when
  // only one is present.
  const Parameter userList = GetParameter("useridlist", workingText);
  const Parameter groupList = GetParameter("groupidlist", workingText);
  if (!userList.Found && !groupList.Found) return;
  const auto cleanUsers = CleanList(userList.Found ? userList.Value : "0");
  const auto cleanGroups = CleanList(groupList.Found ? groupList.Value : "0");
  // The two outputs are set together or left untouched; the "viewing" choice relies on this when
  // it tests the users alone.
  if (!cleanUsers || !cleanGroups || (*cleanUsers == "0" && *cleanGroups == "0")) return;
  users = IdList(*cleanUsers), groups = IdList(*cleanGroups);
}

}  // namespace

Parsed<SubscribeRequest> ParseSubscribeView(const ParseInput&, std::string& workingText) {
  SubscribeRequest request;
  LookUpViewing(workingText, request.UserIdList, request.GroupIdList);
  return request;
}

Parsed<FeedAddressChange> ParseCreateFeedAddress(const ParseInput& in, std::string& workingText) {
  const Parameter selection = GetParameter("selection", workingText);
  if (!selection.Found) return MissingParameter();
  FeedAddressChange change;
  // Read before the choice is examined, so the lists the user was viewing go along with whichever
  // selection is accepted.
  LookUpViewing(workingText, change.ViewingUsers, change.ViewingGroups);
  if (selection.Value == "own") {
    change.UserIdList = IdList(in.Asker.IdText), change.GroupIdList = IdList("0");
  } else if (selection.Value == "group") {
    const Parameter group = GetParameter("group", workingText);
    if (!group.Found) return MissingParameter();
    const auto id = TextToInteger(group.Value);
    if (!id) return InvalidParameter();
    // Group 0 would give "0" for both lists, which the check at the end refuses.
    change.UserIdList = IdList("0"), change.GroupIdList = IdList(std::to_string(*id));
    change.Group = *id;
  } else if (selection.Value == "preferences") {
    change.FromPreferences = true;
    // Returns before the check for an empty selection, because this choice fills neither list;
    // FromPreferences marks that.
    return change;
  } else if (selection.Value == "viewing") {
    // The user list is "0", not empty, when only groups were being viewed, so such a request still
    // passes.
    if (change.ViewingUsers.Text().empty()) return InvalidParameter();
    change.UserIdList = change.ViewingUsers, change.GroupIdList = change.ViewingGroups;
  } else {
    return InvalidParameter();
  }
  // An address that shows nothing is of no use.
  if (change.UserIdList.Text() == "0" && change.GroupIdList.Text() == "0") return InvalidParameter();
  return change;
}

Parsed<FeedAddressChange> ParseRevokeFeedAddress(const ParseInput&, std::string& workingText) {
  const Parameter address = GetParameter("address", workingText);
  if (!address.Found) return MissingParameter();
  // all_of is true for an empty value, so the length test beside it is needed too. Upper-case hex
  // digits are refused.
  const bool hex = std::all_of(address.Value.begin(), address.Value.end(),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (address.Value.size() != FeedAddressIdLength || !hex) return InvalidParameter();
  FeedAddressChange change;
  // Creating and revoking share one type: with Revoke set, AddressId names the target and the
  // lists to publish stay unfilled.
  change.Revoke = true;
  change.AddressId = address.Value;
  LookUpViewing(workingText, change.ViewingUsers, change.ViewingGroups);
  return change;
}
