/*
 * Reads the handover variables, asks the kernel what the descriptor really is, and only then
 * changes its flags. The outcome is a descriptor, a problem text, or neither when nothing was
 * meant for this process. Each failure returns before the descriptor is stored, so a caller never
 * gets both.
 */
#include "Activation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// A whole decimal number, or -1.
long WholeNumber(const char* text) {
  // Digits only, so strtol never meets a sign or blank; at most nine, so 999999999 still fits a
  // 32-bit long.
  if (text == nullptr || *text == '\0' || std::strspn(text, "0123456789") != std::strlen(text) ||
      std::strlen(text) > 9)
    return -1;
  return std::strtol(text, nullptr, 10);
}

bool IsListeningUnixStream(int fd, std::string& path) {
  int type = 0, listening = 0;
  socklen_t size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
  size = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) return false;
  sockaddr_un address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sun_family != AF_UNIX)
    return false;
  // An unnamed socket returns no path bytes and an abstract name starts with NUL: both pass with
  // the path left empty.
  const size_t pathBytes = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
  if (pathBytes > 0 && address.sun_path[0] != '\0') path = std::string(address.sun_path, strnlen(address.sun_path, pathBytes));
  return true;
}

}  // namespace

HandedOver TakeHandedOverSocket() {
  HandedOver handedOver;
  const long pid = WholeNumber(std::getenv("LISTEN_PID"));
  const long count = WholeNumber(std::getenv("LISTEN_FDS"));
  // Must follow the parsing above, since getenv points into the environment.
  for (const char* name : {"LISTEN_PID", "LISTEN_FDS", "LISTEN_FDNAMES"}) unsetenv(name);
  // A missing or malformed variable became -1, which matches no pid.
  if (pid != static_cast<long>(getpid()) || count < 1) return handedOver;
  const int fd = kFirstHandedOverFd;
  std::string path;
  if (!IsListeningUnixStream(fd, path)) {
    handedOver.Problem = "descriptor " + std::to_string(fd) +
                         " handed over by LISTEN_FDS is not a listening Unix-domain stream socket";
    return handedOver;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    handedOver.Problem = std::string("cannot set up the socket handed over: ") + std::strerror(errno);
    return handedOver;
  }
  handedOver.Fd = fd;
  handedOver.Path = path;
  return handedOver;
}
