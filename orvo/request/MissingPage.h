// A page address that no longer leads to a file (cleaned away, or bookmarked from an
// earlier version): the web server hands it to orvo as its 404 handler, and orvo answers
// with the current view of that kind, so a bookmark never ends on "not found".
#pragma once

#include <optional>
#include <string>

// The request text that shows the current view of the kind of page at path (the address
// the browser asked for, with or without its query): the day, week or month of today for
// those pages, the main page for every other page of a user's folder; nullopt when path
// is no page of a user's folder.
std::optional<std::string> MissingPageRequest(const std::string& path);
