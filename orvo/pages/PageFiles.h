// Where a request's page goes: a file of its own in the user's page folder
// (DIARY/<id>/p/<key>-<page name>), so that what one request wrote is what its browser
// fetches, whatever other requests of the same user write meanwhile. The page folder
// is not a store folder: writing pages never changes the listing of the user's diary
// folder, whose name index therefore stays valid.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A page file and the address the browser fetches it by.
struct PagePlace {
  std::string File;
  std::string Address;
};

// The name of the page folder inside a user's folder.
inline constexpr std::string_view PageFolderName = "p";

// The names of the pages orvo writes.
inline constexpr std::string_view PageNames[] = {"diary2.htm", "day.htm",      "week.htm",      "month.htm",
                                                 "view.htm",   "preferences.htm", "appointment.htm", "note.htm",
                                                 "daily.htm",  "conflict.htm", "deletequery.htm"};

// Clean-up: a page is removed once it is older than PageLifetime and PagesKept newer
// pages of the user exist; beyond PagesMost pages the oldest go whatever their age.
inline constexpr std::chrono::minutes PageLifetime{5};
inline constexpr size_t PagesKept = 20;
inline constexpr size_t PagesMost = 500;

// Writes bytes as a new page named pageName of the user whose folder is userFolder
// (ending with "/"), served under addressPrefix ("/diary/<id>/"). Creates the page
// folder the first time (then also removing the pages an earlier version wrote into the
// user's folder itself), then removes the pages the clean-up rule lets go. Throws
// DiaryError when the page cannot be written.
PagePlace WriteOwnPage(const std::string& userFolder, const std::string& addressPrefix, const std::string& pageName,
                       const std::string& bytes);

// Removes what the clean-up rule lets go of the page folder (exposed for tests); now is
// the time keys are compared with.
void RemoveOldPages(const std::string& pageFolder, std::chrono::system_clock::time_point now);

// The page name of a page address or of a page folder file name ("<key>-week.htm" gives
// "week.htm"); nullopt when name is not one.
std::optional<std::string> PageNameOfFile(std::string_view name);
