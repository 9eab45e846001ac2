// A folder handle (opendir) owned by one object and closed when it goes.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// Null (errno set) when the folder cannot be opened.
inline UniqueDir OpenDir(const std::string& path) { return UniqueDir(opendir(path.c_str())); }
