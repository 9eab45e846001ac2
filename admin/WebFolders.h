// The web server's rule that serves each user's folder under /diary/ to that user
// alone reads who owns which folder at each request: lighttpd from users.data itself
// (packaging/folders.lua), Apache httpd from a group file that every command that
// changes users rewrites. Folders no user owns (groups, removed users) are served to
// nobody. Nothing here is configuration that root's web server parses.
#pragma once

#include <string>
#include <vector>

#include "admin/AdminFiles.h"

// ADMIN/folder-groups: "folder-ID: LOGON" for every user not removed (AuthGroupFile).
std::string FolderGroupsPath(const std::string& adminPath);
std::string FolderGroups(const std::vector<UserEntry>& users);

// Replaces the group file (atomically) with the one for users.
void WriteFolderRules(const std::string& adminPath, const std::vector<UserEntry>& users);
