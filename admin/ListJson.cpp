/*
 * Writes the user and group lists as one JSON object straight to a stream, one entry per line.
 * Strings go through JsonString, while related ids and the password flag are fetched through the
 * callbacks in ListSources as each entry is written.
 */
#include "admin/ListJson.h"

#include <cstdio>

namespace {

std::string JsonIds(const std::vector<int32_t>& ids) {
  std::string text = "[";
  for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
  return text + "]";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

void WriteListJson(const std::vector<UserEntry>& users, const std::vector<GroupEntry>& groups,
                   const ListSources& sources, bool all, std::ostream& out) {
  out << "{\"users\":[";
  bool first = true;
  // first is cleared only after an entry is written, so skipped removed entries leave no stray
  // comma. HasPassword is not asked about removed users; they show false.
  for (const UserEntry& u : users) {
    if (u.Removed && !all) continue;
    out << (first ? "" : ",") << "\n  {\"id\":" << u.Id << ",\"logon\":" << JsonString(u.Logon)
        << ",\"name\":" << JsonString(u.Name) << ",\"hidden\":" << Bool(u.Hidden) << ",\"marked\":" << Bool(u.Marked)
        << ",\"removed\":" << Bool(u.Removed) << ",\"password\":" << Bool(!u.Removed && sources.HasPassword(u.Logon))
        << ",\"related\":" << JsonIds(sources.Related(u.Id)) << "}";
    first = false;
  }
  out << "],\n\"groups\":[";
  first = true;
  for (const GroupEntry& g : groups) {
    if (g.Removed && !all) continue;
    out << (first ? "" : ",") << "\n  {\"id\":" << g.Id() << ",\"name\":" << JsonString(g.Name)
        << ",\"hidden\":" << Bool(g.Hidden) << ",\"marked\":" << Bool(g.Marked) << ",\"removed\":" << Bool(g.Removed)
        << ",\"related\":" << JsonIds(sources.Related(g.Id())) << "}";
    first = false;
  }
  out << "]}\n";
}
