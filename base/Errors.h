// Failures that end the work under way through the program's one exception handler.
#pragma once

#include <stdexcept>
#include <string>

struct DiaryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A write failed because the disk (or the owner's quota) is full.
struct DiskFullError : DiaryError {
  using DiaryError::DiaryError;
};

// Throws a DiaryError (a DiskFullError for ENOSPC and EDQUOT) naming the operation, the file and the system's reason (errno).
[[noreturn]] void ThrowFileError(const std::string& operation, const std::string& path);
