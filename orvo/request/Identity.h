// Who the requesting user is, names from the administration files, and session.ini.
#pragma once

#include <cstdint>
#include <string>

// Fills UserIdText, UserId, UserName and FormMethod of VavData; false: error002.
bool EstablishIdentity(std::string& workingText);
int32_t FindUserByLogon(const std::string& logon);
std::string GetUserName(int32_t id);
std::string GetGroupName(int32_t id);

// The preference file of the current user: AdminPath + UserIdText + ".ini".
std::string PreferenceFilePath();
