// The request driver: one request per process.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/calendar/Dates.h"
#include "orvo/calendar/Kinds.h"

// orvo.ini's path: ORVO_INI, else /etc/orvo.ini.
std::string SiteIniPath();
// Reads, checks and carries out one whole request (configuration already loaded) and
// gives the page it ends on; never throws. today: what "Current" in a date means.
Answer AnswerRequest(const SiteConfig& site, FileCache& files, const Date& today);
// The request kind that "view", or "action" with "entrytype", names; RequestKind::None for none.
RequestKind DecideRequestKind(std::string& workingText);
// Writes errorcode.txt; the exception page.
Answer AppException(const SiteConfig& site, FileCache& files, const std::string& message);
