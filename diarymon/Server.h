// The monitor's socket and its one event loop.
#pragma once

#include <string>

struct tServerOptions {
  std::string Socket;     // path of the Unix-domain socket
  bool OnDemand = false;  // started for a client: ends when idle and the lock is free
};

// Serves until ShutDown, a signal, or (on demand) the last connection closes with the
// lock free. Returns the exit status: 0 also when another monitor already serves the socket.
int RunMonitor(const tServerOptions& options);
