// "diaryadmin list --json": users and groups for scripts, one JSON object.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "admin/AdminFiles.h"

struct ListSources {
  std::function<std::vector<int32_t>(int32_t)> Related;  // ids of a membership file
  std::function<bool(const std::string&)> HasPassword;   // by logon
};

// {"users":[{"id","logon","name","hidden","marked","removed","password","related"}],
//  "groups":[{"id","name","hidden","marked","removed","related"}]}; removed ones only with all.
void WriteListJson(const std::vector<UserEntry>& users, const std::vector<GroupEntry>& groups,
                   const ListSources& sources, bool all, std::ostream& out);

// text as a JSON string, quotes included.
std::string JsonString(const std::string& text);
