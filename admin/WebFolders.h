// The web server rules that serve each user's folder under /diary/ to that user
// alone, rewritten by every command that changes users. Folders no rule names
// (groups, removed users) are served to nobody.
#pragma once

#include <string>
#include <vector>

#include "admin/AdminFiles.h"

// The files the web server configuration includes, in the admin folder.
std::string LighttpdFolderRulesPath(const std::string& adminPath);
std::string ApacheFolderRulesPath(const std::string& adminPath);

std::string LighttpdFolderRules(const std::vector<UserEntry>& users);
std::string ApacheFolderRules(const std::vector<UserEntry>& users);

// Replaces both rule files (atomically) with the rules for users.
void WriteFolderRules(const std::string& adminPath, const std::vector<UserEntry>& users);
