// Failures that end the work under way through the program's one exception handler.
#pragma once

#include <stdexcept>
#include <string>

struct DiaryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws a DiaryError naming the operation, the file and the system's reason (errno).
[[noreturn]] void ThrowFileError(const std::string& operation, const std::string& path);
