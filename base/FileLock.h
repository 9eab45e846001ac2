// An exclusive kernel lock (flock) on a file, held by an owned descriptor from the
// moment it is taken until the object goes. The kernel frees it when its holder ends,
// however it ends, and never hands it to two holders at once.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "base/UniqueFd.h"

class FileLock {
 public:
  using Clock = std::chrono::steady_clock;
  // For holders that wait as long as the other holder works (one administrator at a time).
  static constexpr Clock::time_point NoDeadline = Clock::time_point::max();

  // Opens path (created 0600, a link refused) and locks it, waiting at most until
  // deadline. nullopt when another holder kept it that long; std::system_error when
  // the file cannot be opened or locked.
  static std::optional<FileLock> Take(const std::string& path, Clock::time_point deadline);
  // The same with a file the caller opened; the lock owns it from here on.
  static std::optional<FileLock> Take(UniqueFd file, const std::string& path, Clock::time_point deadline);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock() { Release(); }

  // Gives the lock back now (also done by the destructor).
  void Release();

 private:
  explicit FileLock(UniqueFd file) : file_(std::move(file)) {}
  UniqueFd file_;
};
