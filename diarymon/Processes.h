// Who is on the other end of a connection, and whether that process still runs.
#pragma once

#include "Monitor.h"

// The peer process of a connected Unix-domain socket; Pid 0 when unknown.
LockHolder PeerOf(int fd);
// False once the process has ended, is a zombie, or its pid now names a later process.
bool ProcessRuns(const LockHolder& holder);
