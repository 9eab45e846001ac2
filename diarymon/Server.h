// The monitor's socket and its one event loop.
#pragma once

#include <string>

struct ServerOptions {
  std::string Socket;     // path of the Unix-domain socket
  bool OnDemand = false;  // started for a client: ends when idle and the lock is free
  int LingerSeconds = 0;  // on demand: stays this long after falling idle
  int IdleSeconds = 10;   // a connection that sends nothing for this long is closed
  // A listening socket the service manager handed over (Socket then names where it
  // listens): served as it is, never bound, locked or removed by the monitor.
  int HandedOver = -1;
};

// Serves until ShutDown or a signal (after a held lock is given back or its holder has
// ended), or (on demand) LingerSeconds after the last connection closed with the lock
// free, or as soon as its socket is gone from the path. Returns the exit status: 0 also
// when another monitor already serves the socket.
int RunMonitor(const ServerOptions& options);
