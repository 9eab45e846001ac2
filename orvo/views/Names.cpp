#include "orvo/views/Names.h"

#include "orvo/store/AdminNames.h"
#include "orvo/store/ListHelpers.h"

std::string PersonName(const std::string& storedName) {
  std::string name = storedName;
  SwapNameOrder(name);
  return name;
}

std::string ParticipantName(const SiteConfig& site, int32_t participantId) {
  if (participantId <= 0) return GetGroupName(site, participantId);
  return PersonName(GetUserName(site, participantId));
}
