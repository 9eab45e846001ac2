// Option lists of users and groups, from the loaded directory, with the selection the page passes.
#pragma once

#include "orvo/views/Directory.h"

#include <optional>
#include <string>

#include "base/IdList.h"

// Which list marks the offered entries and which decides the None element (selected
// when that list is empty or "0"). No list means there is none: no entry is marked and
// there is no None element.
struct ListSelection {
  std::optional<IdList> Marked;
  std::optional<std::string> NoneDecider;  // the deciding list's text
};

// A page showing a list of its own: the list marks and decides.
ListSelection SelectionBy(const IdList& list);

std::string BuildUserOptions(const Directory& directory, const ListSelection& selection);
std::string BuildGroupOptions(const Directory& directory, const ListSelection& selection);
// The same choices as checkboxes named "useridlist" and "groupidlist", one label each;
// no None element. Both show users by PersonName (Names.h).
std::string BuildUserCheckboxes(const Directory& directory, const ListSelection& selection);
std::string BuildGroupCheckboxes(const Directory& directory, const ListSelection& selection);

