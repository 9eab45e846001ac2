// diarymon: the write-lock monitor. Holds the one flag that lets a single diary
// request at a time change the store, and serves it on a Unix-domain socket.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Server.h"
#include "base/Ascii.h"

namespace {

// Used when no --socket is given; orvo.ini [monitor] Socket must name the same path.
constexpr const char* kDefaultSocket = "/run/orvo/diarymon.sock";

void Usage() {
  std::fprintf(stderr,
               "usage: diarymon [--socket PATH] [--linger SECONDS] [--idle-seconds N]\n"
               "                [-automation | /automation | -embedding | /embedding]\n"
               "       diarymon --version\n"
               "  --socket PATH  the socket to serve (default %s)\n"
               "  --idle-seconds N  close a connection that sends nothing for N seconds (default 10)\n"
               "  -automation, -embedding  started for a client: end once no client is connected\n"
               "                           and the write lock is free, after the linger\n"
               "  --linger SECONDS  how long a monitor started for a client stays idle (default 0)\n"
               "Started without a switch it runs until ShutDown, SIGTERM or SIGINT; a held write\n"
               "lock is waited for first (until given back or its holder has ended).\n",
               kDefaultSocket);
}

// "-word" or "/word", the word compared without regard to case.
bool IsSwitch(const std::string& argument, const char* word) {
  return argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
         EqualIgnoringAsciiCase(argument.substr(1), word);
}

bool ParseSeconds(const char* text, int& seconds) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 86400) return false;
  seconds = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Descriptors 0-2 are always open, so the socket never lands on one that messages go to.
  int spare;
  while ((spare = open("/dev/null", O_RDWR)) >= 0 && spare <= 2) {
  }
  if (spare > 2) close(spare);
  tServerOptions options;
  options.Socket = kDefaultSocket;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--socket" && index + 1 < argc) {
      options.Socket = argv[++index];
    } else if (argument.rfind("--socket=", 0) == 0) {
      options.Socket = argument.substr(9);
    } else if (argument == "--linger" && index + 1 < argc) {
      options.LingerSeconds = std::atoi(argv[++index]);
    } else if (argument.rfind("--linger=", 0) == 0) {
      options.LingerSeconds = std::atoi(argument.c_str() + 9);
    } else if (argument == "--idle-seconds" && index + 1 < argc) {
      if (!ParseSeconds(argv[++index], options.IdleSeconds)) {
        std::fprintf(stderr, "diarymon: --idle-seconds needs a whole number from 1 to 86400\n");
        return 2;
      }
    } else if (IsSwitch(argument, "automation") || IsSwitch(argument, "embedding")) {
      options.OnDemand = true;
    } else if (argument == "--version") {
      std::printf("diarymon %s\n", ORVO_VERSION);
      return 0;
    } else if (argument == "--help" || argument == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "diarymon: unknown argument %s\n", argument.c_str());
      Usage();
      return 2;
    }
  }
  return RunMonitor(options);
}
