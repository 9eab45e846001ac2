/*
 * Turns stored names into shown ones: ids of zero or below take the group lookup, and only users'
 * names are reordered.
 */
#include "orvo/views/Names.h"

#include "orvo/store/AdminNames.h"
#include "orvo/store/ListHelpers.h"

std::string PersonName(const std::string& storedName) {
  std::string name = storedName;
  SwapNameOrder(name);
  return name;
}

std::string ParticipantName(const SiteConfig& site, FileCache& files, int32_t participantId) {
  if (participantId <= 0) return GetGroupName(site, files, participantId);
  return PersonName(GetUserName(site, files, participantId));
}
