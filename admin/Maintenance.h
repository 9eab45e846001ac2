// Looking after a site in use: backup, restore and the consistency check. Each
// works under the store's write lock, so it sees and leaves the store as a diary
// request would: never in the middle of another writer's change.
#pragma once

#include <ostream>
#include <string>

#include "admin/Site.h"

// Writes FILE (a gzip-compressed tar, mode 0600: it holds the password hashes) with
// orvo.ini (and its entry counter), the password file, the admin folder (users, groups,
// memberships, preference files) and the diary folder (store, templates, pages).
int BackupSite(const AdminSite& site, const std::string& to, std::ostream& out);

// Puts a backup back: every file of the archive is replaced, store and admin files that
// came after the backup are removed. orvo.ini keeps this machine's keys and takes the
// higher of the two entry counters. A site whose counter has moved past the backup's
// is refused unless force: entries made since would be lost.
int RestoreSite(const AdminSite& site, const std::string& from, bool force, std::ostream& out);

// Prints the configuration found and every inconsistency; with repair, mends what can
// be mended without guessing. Exit status 1 when something is (still) wrong.
int CheckSite(const AdminSite& site, bool repair, std::ostream& out);
