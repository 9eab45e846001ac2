/*
 * Sorts paths by plain text comparison into those below a folder and those that stay with the
 * machine, and turns libarchive's last error into an AdminError.
 */
#include "admin/SiteArchive.h"

#include <archive.h>

#include "admin/AdminFiles.h"

std::optional<std::string> Below(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  return path.substr(folder.size());
}

bool IsMachineFile(const AdminSite& site, const std::string& relative) {
  const bool lock = relative.size() > 5 && relative.compare(relative.size() - 5, 5, ".lock") == 0;
  if (lock || relative == "orvo.ini" || relative == "lighttpd-folders.conf" || relative == "apache-folders.conf")
    return true;
  // Below gives nullopt for a settings or counter file kept outside the admin folder, and nullopt
  // equals no name.
  return Below(site.Ini, site.AdminPath) == relative || Below(site.CounterFile, site.AdminPath) == relative;
}

void ThrowArchiveError(archive* a, const std::string& what) {
  const char* message = archive_error_string(a);
  throw AdminError(what + ": " + (message != nullptr ? message : "unknown archive error"));
}
