/*
 * Serves a calendar to a client that identifies itself only by the token in the path. The token
 * leads to a stored address, and that to its user and id lists, which select what the feed
 * contains. A failed lookup gives a 404, with the reason kept in the answer's Cause. Otherwise the
 * text is built and its digest decides between the full body and a 304.
 */
#include "orvo/request/SecretFeed.h"

#include "base/Digest.h"
#include "orvo/pages/FeedPage.h"
#include "orvo/request/Params.h"
#include "orvo/store/AdminNames.h"
#include "orvo/store/FeedAddresses.h"
#include "orvo/views/FeedView.h"

namespace {

// The visible text is the same for all causes, so the client cannot tell a revoked address from
// one that never existed.
Answer NotFound(const std::string& cause) {
  Answer answer = DirectAnswer("404 Not Found", "text/plain; charset=utf-8", "No calendar at this address.\n");
  answer.Cause = cause;
  return answer;
}

// What the log may say of an address: its first characters.
std::string Masked(const std::string& pathInfo) {
  return FeedAddressPrefix + pathInfo.substr(1, FeedTokenHintLength) + "\u2026";
}

}  // namespace

Answer AnswerSecretFeed(const SiteConfig& site, FileCache& files, const std::string& pathInfo, const Date& today) {
  const auto token = FeedTokenOfPath(pathInfo);
  if (!token) return NotFound("no feed address: " + Masked(pathInfo));
  const auto address = FindFeedAddress(site.AdminPath, *token);
  if (!address) return NotFound("unknown or revoked feed address " + Masked(pathInfo));
  // Checked on each fetch, so hiding a user also stops addresses handed out earlier.
  if (!UserIsActive(site, files, address->User))
    return NotFound("feed address " + Masked(pathInfo) + " of a hidden or removed user");

  FeedQuery query;
  query.UserIdList = IdList(address->UserIdList);
  query.GroupIdList = IdList(address->GroupIdList);
  const std::string body = FeedText(site, LoadFeed(site, files, query, today.Year, today.Month, today.Day));
  // The same calendar gives the same tag: a client that polls often gets 304 and no body.
  const std::string tag = "\"" + Sha256Digest(body).substr(0, 32) + "\"";
  // The body has been built by now even for a 304: the tag saves the transfer, not the work.
  const bool unchanged = CgiVariable("HTTP_IF_NONE_MATCH").value_or("") == tag;
  Answer answer = unchanged ? DirectAnswer("304 Not Modified", "", "")
                            : DirectAnswer("", "text/calendar; charset=utf-8", body);
  answer.Headers.push_back("ETag: " + tag);
  // "no-cache" lets the client keep its copy but makes it ask again before use, which is when the
  // tag comes back.
  answer.Headers.push_back("Cache-Control: private, no-cache");
  // The address is itself the secret, so it must not travel on in a Referer header.
  answer.Headers.push_back("Referrer-Policy: no-referrer");
  return answer;
}
