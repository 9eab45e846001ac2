/*
 * Builds the access rules of two web servers from one list of users and writes them to two files
 * in the admin folder. Both texts give a user's folder to that logon alone and close the rest of
 * /diary/. They reach this by opposite orders: the lighttpd text ends with the refusal, the Apache
 * text begins with it.
 */
#include "admin/WebFolders.h"

namespace {

// Logons hold only letters, digits and . _ - @, so they go into the rules as they are.
std::string FolderUrl(const UserEntry& user) { return "/diary/" + std::to_string(user.Id) + "/"; }

// Directly in the folder, or in its page folder p/ under a key.
const char* const PageNames = "(p/[0-9a-f]+-)?[^/.][^/]*\\.(htm|html|css|png|gif|jpe?g|svg|ico|webp)$";

}  // namespace

std::string LighttpdFolderRulesPath(const std::string& adminPath) { return adminPath + "lighttpd-folders.conf"; }

std::string ApacheFolderRulesPath(const std::string& adminPath) { return adminPath + "apache-folders.conf"; }

std::string LighttpdFolderRules(const std::vector<UserEntry>& users) {
  std::string rules = "# Written by diaryadmin whenever users change: each user's folder is served to\n"
                      "# that user alone, every other folder to nobody.\n";
  // Each block ends in "else ", so the blocks form one chain in which the first matching folder
  // decides. The refusal after the loop closes the chain, and with no users it stands alone as a
  // valid rule.
  for (const UserEntry& user : users) {
    if (user.Removed) continue;
    rules += "$HTTP[\"url\"] =~ \"^" + FolderUrl(user) + "\" {\n";
    rules += "  auth.require = ( \"\" => ( \"method\" => \"basic\", \"realm\" => \"Diary\", \"require\" => \"user=" +
             user.Logon + "\" ) )\n}\nelse ";
  }
  rules += "$HTTP[\"url\"] =~ \"^/diary/[^/]+/\" {\n  url.access-deny = ( \"\" )\n}\n";
  return rules;
}

std::string ApacheFolderRules(const std::vector<UserEntry>& users) {
  // Apache merges matching sections in order and later ones win, so the general refusal must come
  // before the users' own sections.
  std::string rules = "# Written by diaryadmin whenever users change: each user's folder is served to\n"
                      "# that user alone (pages, style sheets and images only), every other folder to nobody.\n"
                      "<LocationMatch \"^/diary/[^/]+/\">\n    Require all denied\n</LocationMatch>\n";
  for (const UserEntry& user : users) {
    if (user.Removed) continue;
    const std::string url = FolderUrl(user);
    // Both requirements must hold. For id 7, /diary/7/p/3f-a.html matches the pattern, while
    // /diary/7/.a.html and /diary/7/sub/a.html do not.
    rules += "<Location \"" + url + "\">\n    <RequireAll>\n        Require user " + user.Logon +
             "\n        Require expr \"%{REQUEST_URI} =~ m#^" + url + PageNames + "#\"\n    </RequireAll>\n</Location>\n";
  }
  return rules;
}

void WriteFolderRules(const std::string& adminPath, const std::vector<UserEntry>& users) {
  ReplaceFile(LighttpdFolderRulesPath(adminPath), LighttpdFolderRules(users), 0644);
  ReplaceFile(ApacheFolderRulesPath(adminPath), ApacheFolderRules(users), 0644);
}
