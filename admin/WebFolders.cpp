#include "admin/WebFolders.h"

std::string FolderGroupsPath(const std::string& adminPath) { return adminPath + "folder-groups"; }

std::string FolderGroups(const std::vector<UserEntry>& users) {
  // Logons hold only letters, digits and . _ - @, so they go into the file as they are.
  std::string groups;
  for (const UserEntry& user : users)
    if (!user.Removed) groups += "folder-" + std::to_string(user.Id) + ": " + user.Logon + "\n";
  return groups;
}

void WriteFolderRules(const std::string& adminPath, const std::vector<UserEntry>& users) {
  ReplaceFile(FolderGroupsPath(adminPath), FolderGroups(users), 0644);
}
