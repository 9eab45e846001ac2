// diarymon: the write-lock monitor. Holds the one flag that lets a single diary
// request at a time change the store, and serves it on a Unix-domain socket.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Activation.h"
#include "Server.h"
#include "base/Ascii.h"

namespace {

// Used when no --socket is given; orvo.ini [monitor] Socket must name the same path.
constexpr const char* kDefaultSocket = "/run/orvo/diarymon.sock";

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: diarymon [--socket PATH] [--linger SECONDS] [--idle-seconds N]\n"
               "                [-automation | /automation | -embedding | /embedding]\n"
               "       diarymon --version\n"
               "  --socket PATH  the socket to serve (default %s)\n"
               "  --idle-seconds N  close a connection that sends nothing for N seconds (default 10)\n"
               "  -automation, -embedding  started for a client: end once no client is connected\n"
               "                           and the write lock is free, after the linger\n"
               "  --linger SECONDS  how long a monitor started for a client stays idle (default 0)\n"
               "Started without a switch it runs until ShutDown, SIGTERM or SIGINT; a held write\n"
               "lock is waited for first (until given back or its holder has ended).\n"
               "A listening socket handed over by the service manager (LISTEN_PID, LISTEN_FDS)\n"
               "is served instead of --socket.\n",
               kDefaultSocket);
}

// "-word" or "/word", the word compared without regard to case.
bool IsSwitch(const std::string& argument, const char* word) {
  return argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
         EqualIgnoringAsciiCase(argument.substr(1), word);
}

// Digits only, within [lowest, highest].
bool ParseSeconds(const std::string& text, long lowest, long highest, int& seconds) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno != 0 || value < lowest || value > highest) return false;
  seconds = static_cast<int>(value);
  return true;
}

// "--name VALUE" or "--name=VALUE" at argv[index] (index then points at its last word);
// false when the argument is another one. A missing value is given as empty.
bool TakeValue(const char* name, int argc, char** argv, int& index, std::string& value) {
  const std::string argument = argv[index];
  const std::string option = std::string("--") + name;
  if (argument.rfind(option + "=", 0) == 0) {
    value = argument.substr(option.size() + 1);
  } else if (argument == option) {
    value = index + 1 < argc ? argv[++index] : "";
  } else {
    return false;
  }
  return true;
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "diarymon: %s\n", problem.c_str());
  Usage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Descriptors 0-2 are always open, so the socket never lands on one that messages go to.
  int spare;
  while ((spare = open("/dev/null", O_RDWR)) >= 0 && spare <= 2) {
  }
  if (spare > 2) close(spare);
  ServerOptions options;
  options.Socket = kDefaultSocket;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    std::string value;
    if (TakeValue("socket", argc, argv, index, value)) {
      if (value.empty()) return UsageError("--socket needs a path");
      options.Socket = value;
    } else if (TakeValue("linger", argc, argv, index, value)) {
      if (!ParseSeconds(value, 0, INT_MAX, options.LingerSeconds))
        return UsageError("--linger needs a whole number of seconds, 0 or more, not \"" + value + "\"");
    } else if (TakeValue("idle-seconds", argc, argv, index, value)) {
      if (!ParseSeconds(value, 1, 86400, options.IdleSeconds))
        return UsageError("--idle-seconds needs a whole number from 1 to 86400, not \"" + value + "\"");
    } else if (IsSwitch(argument, "automation") || IsSwitch(argument, "embedding")) {
      options.OnDemand = true;
    } else if (argument == "--version") {
      std::printf("diarymon %s\n", ORVO_VERSION);
      return 0;
    } else if (argument == "--help" || argument == "-h") {
      Usage(stdout);
      return 0;
    } else {
      return UsageError("unknown argument " + argument);
    }
  }
  const HandedOver handedOver = TakeHandedOverSocket();
  if (!handedOver.Problem.empty()) {
    std::fprintf(stderr, "diarymon: %s\n", handedOver.Problem.c_str());
    return 1;
  }
  if (handedOver.Fd >= 0) {
    options.HandedOver = handedOver.Fd;
    if (!handedOver.Path.empty()) options.Socket = handedOver.Path;
  }
  return RunMonitor(options);
}
