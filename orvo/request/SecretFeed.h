// A feed fetched by its secret address (/diary/feed/<token>.ics), without a login.
#pragma once

#include <string>

#include "orvo/calendar/Dates.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

// pathInfo is what the web server passes after the program's address ("/<token>.ics").
// The calendar itself as the answer's body, or 404 for an unknown or revoked address or
// one whose user is hidden or removed. The token is never named in full in the log.
Answer AnswerSecretFeed(const SiteConfig& site, FileCache& files, const std::string& pathInfo, const Date& today);
