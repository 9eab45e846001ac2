// The calendar feed answered as the program's own output, not as a page file: two
// subscriptions of one user fetched at once never see each other's calendar, and a
// client that polls often gets "304 Not Modified" for a feed that has not changed.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "orvo/store/ErrorPages.h"

// What the request's conditional headers ask (empty when absent).
struct FeedConditions {
  std::string IfNoneMatch;
  std::string IfModifiedSince;
};

// The feed's entity tag: a digest of the calendar text without its DTSTAMP lines, which
// only tell when the text was made.
std::string FeedEntityTag(const std::string& calendar);

// The newest change time of the given files and folders and of since (the start of the
// day the feed's range is counted from); nullopt while that change is still within the
// last second (a change later within the same second would not show in the time).
std::optional<std::time_t> FeedLastModified(const std::vector<std::string>& paths, std::time_t since, std::time_t now);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") and back; nullopt for another form.
std::string HttpDate(std::time_t time);
std::optional<std::time_t> ParseHttpDate(const std::string& text);

// Whether the client's copy is current: If-None-Match naming the tag (or "*"); without
// it, If-Modified-Since not before the last change.
bool FeedNotModified(const FeedConditions& conditions, const std::string& tag,
                     const std::optional<std::time_t>& lastModified);

// The answer: 304 with the validators when the client's copy is current, else the calendar.
Answer FeedAnswer(const std::string& calendar, const FeedConditions& conditions,
                  const std::optional<std::time_t>& lastModified);
