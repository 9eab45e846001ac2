// A listening socket handed over by the service manager (socket activation): the
// protocol of LISTEN_PID and LISTEN_FDS, without the manager's library.
#pragma once

#include <string>

// The first descriptor a service manager hands over.
constexpr int kFirstHandedOverFd = 3;

struct HandedOver {
  int Fd = -1;        // the listening socket; -1 when none was handed over
  std::string Path;   // where it listens ("" for an unnamed or abstract socket)
  std::string Problem;  // a socket was meant for this process but cannot be served
};

// Looks for a socket handed to this process (LISTEN_PID is its pid, LISTEN_FDS at least
// 1) and takes the first: a listening Unix-domain stream socket, made non-blocking and
// close-on-exec. The variables are removed either way, so no child takes them as its own.
HandedOver TakeHandedOverSocket();
