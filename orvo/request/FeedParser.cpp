/*
 * Turns the parameters of a feed request into a FeedRequest, or gives InvalidParameter for a
 * number that is malformed or out of range. Lists that were not sent stay unset, which tells the
 * feed's handler to take them from the preferences.
 */
#include "orvo/request/FeedParser.h"

#include "orvo/request/Params.h"
#include "orvo/request/ViewBuild.h"
#include "orvo/pages/FeedPage.h"

namespace {

// An optional count of days: absent keeps the default; otherwise 0..FeedMaxDays.
bool LookUpDays(std::string& workingText, const char* name, int32_t& days) {
  const Parameter parameter = GetParameter(name, workingText);
  if (!parameter.Found) return true;
  const auto number = TextToInteger(parameter.Value);
  if (!number || *number < 0 || *number > FeedMaxDays) return false;
  days = *number;
  return true;
}

}  // namespace

Parsed<FeedRequest> ParseFeedView(const ParseInput&, std::string& workingText) {
  const Parameter users = GetParameter("useridlist", workingText);
  const Parameter groups = GetParameter("groupidlist", workingText);
  const Parameter entry = GetParameter("entryid", workingText);
  int32_t back = FeedDaysBackDefault, ahead = FeedDaysAheadDefault;
  if (!LookUpDays(workingText, "daysback", back) || !LookUpDays(workingText, "daysahead", ahead))
    return InvalidParameter();
  // The defaults count too: a large daysback sent alone can fail on its sum with the default days
  // ahead.
  if (back + ahead > FeedMaxDays) return InvalidParameter();
  // -1 stands for no single entry; a sent id must be above 0, so the two cannot be confused.
  int32_t entryId = -1;
  if (entry.Found) {
    const auto number = TextToInteger(entry.Value);
    if (!number || *number <= 0) return InvalidParameter();
    entryId = *number;
  }

  FeedRequest feed;
  if (users.Found) feed.Lists.Users = IdList(users.Value);
  if (groups.Found) feed.Lists.Groups = IdList(groups.Value);
  feed.Lists.Members = false;
  feed.Query.DaysBack = back;
  feed.Query.DaysAhead = ahead;
  feed.Query.EntryId = entryId;
  return feed;
}
