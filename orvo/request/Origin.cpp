/*
 * Decides whether a request came from the diary's own pages by comparing its Origin header with
 * the host it was sent to. Both sides pass through HostAndPort, so letter case and an omitted
 * default port make no difference. The two public tests differ on Sec-Fetch-Site: "same-site"
 * without an Origin passes as not foreign in the first but is refused by the second.
 */
#include "orvo/request/Origin.h"

#include <string>

#include "orvo/request/Params.h"

namespace {

// "HOST:PORT" in one case, with the scheme's default port written out.
std::string HostAndPort(std::string host, bool secure) {
  host = UpperAscii(host);
  const size_t bracket = host.rfind(']');  // an IPv6 literal holds colons itself
  const size_t colon = host.rfind(':');
  // In "[::1]" the last colon lies inside the brackets, so a port is added; "[::1]:8080" keeps its
  // own.
  const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
  if (!hasPort) host += secure ? ":443" : ":80";
  return host;
}

std::string RequestHost() {
  const bool secure = UpperAscii(CgiVariable("HTTPS").value_or("")) == "ON";
  const std::string host = CgiVariable("HTTP_HOST").value_or("");
  if (!host.empty()) return HostAndPort(host, secure);
  std::string server = CgiVariable("SERVER_NAME").value_or("");
  const std::string port = CgiVariable("SERVER_PORT").value_or("");
  if (!port.empty()) server += ":" + port;
  return HostAndPort(server, secure);
}

bool OriginIsForeign(const std::string& origin) {
  const size_t separator = origin.find("://");
  // The literal origin "null" ends here.
  if (separator == std::string::npos) return true;
  const std::string scheme = UpperAscii(origin.substr(0, separator));
  if (scheme != "HTTP" && scheme != "HTTPS") return true;
  const std::string authority = origin.substr(separator + 3);
  if (authority.empty() || authority.find_first_of("/@") != std::string::npos) return true;
  return HostAndPort(authority, scheme == "HTTPS") != RequestHost();
}

}  // namespace

bool RequestFromAnotherSite() {
  if (CgiVariable("HTTP_SEC_FETCH_SITE").value_or("") == "cross-site") return true;
  const auto origin = CgiVariable("HTTP_ORIGIN");
  return origin && !origin->empty() && OriginIsForeign(*origin);
}

bool RequestFromOwnPages() {
  const auto fetchSite = CgiVariable("HTTP_SEC_FETCH_SITE");
  if (fetchSite && *fetchSite != "same-origin" && *fetchSite != "none") return false;
  const auto origin = CgiVariable("HTTP_ORIGIN");
  return !origin || origin->empty() || !OriginIsForeign(*origin);
}
