// Looking after a site in use: backup, restore and the consistency check. Each
// works under the store's write lock, so it sees and leaves the store as a diary
// request would: never in the middle of another writer's change.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "admin/Site.h"

// What restore accepts from an archive; beyond any of them it refuses the archive.
struct ArchiveLimits {
  int64_t Members = 2'000'000;
  int64_t MemberBytes = 64LL << 20;  // one file
  int64_t TotalBytes = 8LL << 30;    // all files together
  int64_t SettingsBytes = 64 << 10;  // orvo.ini
};

// Writes FILE (a gzip-compressed tar, mode 0600: it holds the password hashes) with
// orvo.ini (the entry counter and the [site] settings), the password file, the admin
// folder (users, groups, memberships, preference files) and the diary folder (store,
// templates, pages).
int BackupSite(const AdminSite& site, const std::string& to, std::ostream& out);

// Puts a backup back, all or nothing: the archive is unpacked into new folders beside
// the site's, checked, and renamed into place; any failure leaves the site as it was.
// This machine's settings stay; the entry counter becomes the higher of the two, and
// the [site] settings come from the backup. A site whose counter has moved past the
// backup's is refused unless force: entries made since would be lost.
int RestoreSite(const AdminSite& site, const std::string& from, bool force, std::ostream& out,
                const ArchiveLimits& limits = {});

// Prints the configuration found and every inconsistency; with repair, mends what can
// be mended without guessing. Exit status 1 when something is (still) wrong.
int CheckSite(const AdminSite& site, bool repair, std::ostream& out);

// Mends what can be mended in a site that nobody uses yet (a restore's new copy) and
// returns what cannot be.
std::vector<std::string> MendUnusedSite(const AdminSite& site, std::ostream& out);

// The entry counter as the site keeps it (0 when not set).
int32_t ReadCounter(const AdminSite& site);
