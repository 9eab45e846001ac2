// Option lists of users and groups, with the selection the page passes.
#pragma once

#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"

#include <string>

// Which list marks the offered entries and which decides the None element (selected
// when that list is empty or "0"). A null list means there is none: no entry is
// marked and there is no None element.
struct ListSelection {
  const std::string* Marked = nullptr;
  const std::string* NoneDecider = nullptr;
};

// A page showing a list of its own: the list marks and decides.
ListSelection SelectionBy(const std::string& list);

std::string BuildUserOptions(const SiteConfig& site, FileCache& files, const ListSelection& selection);
std::string BuildGroupOptions(const SiteConfig& site, FileCache& files, const ListSelection& selection);
// The same choices as checkboxes named "useridlist" and "groupidlist", one label each;
// no None element. Both show users by PersonName (Names.h).
std::string BuildUserCheckboxes(const SiteConfig& site, FileCache& files, const ListSelection& selection);
std::string BuildGroupCheckboxes(const SiteConfig& site, FileCache& files, const ListSelection& selection);

