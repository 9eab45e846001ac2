// Backups as gzip-compressed tar archives (ustar): a small writer and reader for the
// regular files and folders of a site; compression by the system's gzip program.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ArchiveMember {
  std::string Name;   // relative, "/"-separated, no "." or ".." parts
  bool Folder = false;
  mode_t Mode = 0644;
  std::string Bytes;  // empty for a folder
};

// The tar stream of the members, ending with the two zero blocks.
std::string EncodeTar(const std::vector<ArchiveMember>& members);
// The members of a tar stream; AdminError for a damaged stream or a member that is not
// a plain file or folder or whose name leads outside the archive.
std::vector<ArchiveMember> DecodeTar(const std::string& stream);

// gzip -c -n of the bytes, and gzip -d -c; AdminError when gzip fails.
std::string Compress(const std::string& bytes);
std::string Decompress(const std::string& bytes);

// A name an archive may hold: relative, no empty, "." or ".." part.
bool IsSafeMemberName(const std::string& name);
