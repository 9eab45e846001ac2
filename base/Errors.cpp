#include "base/Errors.h"

#include <cerrno>
#include <cstring>

void ThrowFileError(const std::string& operation, const std::string& path) {
  const int code = errno;
  throw DiaryError(operation + " " + path + ": " + std::strerror(code));
}
