// diaryadmin: the administration tool of the diary (users, groups, memberships, sites).
#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "admin/Commands.h"

int main(int argc, char** argv) {
  // Files this tool creates get exactly the modes it asks for.
  umask(022);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "diaryadmin " << ORVO_VERSION << "\n";
    return 0;
  }
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunAdmin(arguments, std::cin, std::cout, std::cerr);
}
