/*
 * Turns the errno of a failed file call into an exception.
 */
#include "base/Errors.h"

#include <cerrno>
#include <cstring>

void ThrowFileError(const std::string& operation, const std::string& path) {
  // Saved first, because building the message may change errno.
  const int code = errno;
  const std::string message = operation + " " + path + ": " + std::strerror(code);
  if (code == ENOSPC || code == EDQUOT) throw DiskFullError(message);
  throw DiaryError(message);
}
