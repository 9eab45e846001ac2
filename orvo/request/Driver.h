// The request driver: one request per process.
#pragma once

#include <exception>
#include <string>

#include "orvo/store/SiteConfig.h"

// Runs one whole request (configuration already loaded); never throws.
// orvo.ini's path: ORVO_INI, else /etc/orvo.ini.
std::string SiteIniPath();
void RunRequest(const SiteConfig& site);
bool ParseRequest(const SiteConfig& site);
bool DecideRequestKind(std::string& workingText);
// Writes errorcode.txt and sets the exception answer.
void AppException(const SiteConfig& site, const std::string& message);
