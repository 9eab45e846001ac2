#include "orvo/request/FeedParser.h"

#include "orvo/store/Preferences.h"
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

Parsed<FeedQuery> ParseFeedView(const ParseInput& in, std::string& workingText) {
  const Parameter users = GetParameter("useridlist", workingText);
  const Parameter groups = GetParameter("groupidlist", workingText);
  const Parameter entry = GetParameter("entryid", workingText);
  int32_t back = FeedDaysBackDefault, ahead = FeedDaysAheadDefault;
  if (!LookUpDays(workingText, "daysback", back) || !LookUpDays(workingText, "daysahead", ahead))
    return InvalidParameter();
  if (back + ahead > FeedMaxDays) return InvalidParameter();
  int32_t entryId = -1;
  if (entry.Found) {
    const auto number = TextToInteger(entry.Value);
    if (!number || *number <= 0) return InvalidParameter();
    entryId = *number;
  }

  FeedQuery feed;
  // Like the calendar views: the preferences unless the request names the diaries.
  if (!users.Found || !groups.Found) {
    const ViewPreferences preferences = ReadViewPreferences(in.Site, in.Asker);
    feed.UserIdList = preferences.Users;
    feed.GroupIdList = preferences.Groups;
  }
  if (users.Found) feed.UserIdList = users.Value;
  if (groups.Found) feed.GroupIdList = groups.Value;
  feed.DaysBack = back;
  feed.DaysAhead = ahead;
  feed.EntryId = entryId;
  return feed;
}
