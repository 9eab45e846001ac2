// Who the requesting user is, names from the administration files, and session.ini.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "orvo/store/AdminNames.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// Who is asking, with their name and the form method of their session.ini; nullopt:
// error002. "methodtouse" is stored in session.ini first, unless another site sent it.
std::optional<Viewer> EstablishIdentity(const SiteConfig& site, FileCache& files, std::string& workingText);
