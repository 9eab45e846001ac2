// Many small files read with a handful of system calls instead of three per file.
// A view reads hundreds of entry texts and participants files of a few bytes each;
// there the system calls themselves, not the reading, are most of the cost.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What became of one path: its whole content, known to be missing, or not read here
// (the caller reads it the usual way, which reports any error as it always has).
struct BatchReadResult {
  enum class State { Read, Missing, NotRead };
  State Outcome = State::NotRead;
  std::string Bytes;
};

// Reads the regular files at paths (links are not followed) in batches through the
// kernel's submission queue. A file of `largest` bytes or more, a failure other than a
// missing file, or a kernel that offers no such queue leaves that path NotRead.
std::vector<BatchReadResult> ReadSmallFiles(const std::vector<std::string>& paths, size_t largest);
