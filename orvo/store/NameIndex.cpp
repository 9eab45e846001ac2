#include "orvo/store/NameIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string_view>

#include "base/Errors.h"
#include "base/UniqueDir.h"

namespace {

// 3: span files (*.away, *.allday) are indexed too; an older index lacks them.
constexpr std::string_view IndexMagic = "orvo-names 3";
// The header (magic, stamp, one line per year) is read in one piece of this size.
constexpr size_t HeaderMost = 8192;
// A folder's stamp is trusted only when it is older than this at the time it is taken:
// file times move in clock ticks, and a change within the tick of the stamp would not
// alter it.
constexpr int64_t SettledNanoseconds = 100'000'000;

struct Stamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
  int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
  int64_t Size = 0;
  bool operator==(const Stamp&) const = default;
};

using YearNameBlock = TextNameCache::YearNameBlock;
using FolderNames = TextNameCache::FolderNames;

int64_t Nanoseconds(int64_t seconds, int64_t nanoseconds) { return seconds * 1'000'000'000 + nanoseconds; }

int64_t NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now.tv_sec, now.tv_nsec);
}

std::optional<Stamp> StampOf(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return Stamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec,
                static_cast<int64_t>(info.st_size)};
}

bool Settled(const Stamp& stamp, int64_t takenAfter) {
  const int64_t latest = std::max(Nanoseconds(stamp.ModifiedSeconds, stamp.ModifiedNanoseconds),
                                  Nanoseconds(stamp.ChangedSeconds, stamp.ChangedNanoseconds));
  return latest < takenAfter - SettledNanoseconds;
}

std::string StampLine(const Stamp& stamp) {
  char line[256];
  std::snprintf(line, sizeof line, "stamp %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64
                " %" PRId64,
                stamp.Device, stamp.Inode, stamp.ModifiedSeconds, stamp.ModifiedNanoseconds, stamp.ChangedSeconds,
                stamp.ChangedNanoseconds, stamp.Size);
  return line;
}

// Eight bytes a step; any change within one step, and any change of length, changes the sum.
uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull ^ bytes.size();
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= bytes.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    hash = (hash ^ word) * 1099511628211ull;
    hash ^= hash >> 29;
  }
  for (; i < bytes.size(); ++i) hash = (hash ^ static_cast<uint8_t>(bytes[i])) * 1099511628211ull;
  return hash;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The year text of a store text file name; empty for any other name.
std::string_view YearOfTextName(std::string_view name) {
  if (!EndsWith(name, ".appt") && !EndsWith(name, ".note") && !EndsWith(name, ".away") && !EndsWith(name, ".allday"))
    return {};
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos || underscore == 0) return {};
  return name.substr(0, underscore);
}

std::string FolderKey(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a line without its end is not whole
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The offset of the first line of a sorted block that is not before key (block.size() if none).
size_t FirstLineNotBefore(std::string_view block, std::string_view key) {
  size_t low = 0, high = block.size();  // both at line starts
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const size_t start = middle == 0 ? 0 : block.rfind('\n', middle - 1) + 1;
    const size_t end = block.find('\n', start);
    if (block.substr(start, end - start) < key)
      low = end + 1;
    else
      high = start;
  }
  return low;
}

std::string_view LineAt(std::string_view block, size_t start) {
  return block.substr(start, block.find('\n', start) - start);
}

// The first eight bytes of text from offset on as a number that orders as the bytes
// do; a name shorter than that is padded with zero bytes, which sort first as its end does.
uint64_t BytesAsNumber(std::string_view text, size_t offset) {
  uint64_t number = 0;
  for (size_t i = offset; i < offset + 8; ++i) number = number << 8 | (i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  return number;
}

// A name with its first sixteen bytes as numbers: most comparisons of a year's names,
// which all begin alike, are then two comparisons of numbers.
struct SortKey {
  uint64_t Head, Next;
  std::string_view Name;
  bool operator<(const SortKey& other) const {
    if (Head != other.Head) return Head < other.Head;
    if (Next != other.Next) return Next < other.Next;
    return Rest() < other.Rest();
  }
  std::string_view Rest() const { return Name.substr(std::min<size_t>(Name.size(), 16)); }
};

// A block of the given names, in byte order.
std::string SortedBlock(const std::vector<std::string_view>& names) {
  std::vector<SortKey> keys;
  keys.reserve(names.size());
  size_t size = 0;
  for (const std::string_view name : names) {
    keys.push_back({BytesAsNumber(name, 0), BytesAsNumber(name, 8), name});
    size += name.size() + 1;
  }
  std::sort(keys.begin(), keys.end());
  std::string block;
  block.reserve(size);
  for (const SortKey& key : keys) (block += key.Name) += '\n';
  return block;
}

// A block of names each followed by "\n", sorted.
std::string SortedBlock(std::string_view unsorted) {
  std::vector<std::string_view> names;
  for (size_t end = unsorted.find('\n'); end != std::string_view::npos; end = unsorted.find('\n')) {
    names.push_back(unsorted.substr(0, end));
    unsorted.remove_prefix(end + 1);
  }
  return SortedBlock(names);
}

// The names of one year from the folder's index, when the index is whole and was
// taken of the folder as it is now (stamp).
std::optional<YearNameBlock> ReadIndexedYear(const std::string& folder, const Stamp& stamp, std::string_view year) {
  const int fd = open(NameIndexPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<YearNameBlock> result;
  char head[HeaderMost];
  const ssize_t got = pread(fd, head, sizeof head, 0);
  const size_t headerEnd = got > 0 ? std::string_view(head, static_cast<size_t>(got)).find("\n\n") : 0;
  if (got > 0 && headerEnd != std::string_view::npos) {
    const std::vector<std::string_view> lines = Lines(std::string_view(head, headerEnd + 1));
    if (lines.size() >= 2 && lines[0] == IndexMagic && lines[1] == StampLine(stamp)) {
      result.emplace();  // a year without a line has no names
      for (size_t i = 2; i < lines.size(); ++i) {
        char yearText[32];
        unsigned long long offset = 0, length = 0, sum = 0;
        if (std::sscanf(std::string(lines[i]).c_str(), "year %31s %llu %llu %llx", yearText, &offset, &length,
                        &sum) != 4) {
          result.reset();
          break;
        }
        if (year != yearText) continue;
        std::string section(length, '\0');
        // The sum stands for every name; the first and last are checked for the year besides.
        if (pread(fd, section.data(), length, static_cast<off_t>(headerEnd + 2 + offset)) !=
                static_cast<ssize_t>(length) ||
            Checksum(section) != sum || section.empty() || section.back() != '\n' ||
            YearOfTextName(LineAt(section, 0)) != year ||
            YearOfTextName(LineAt(section, section.rfind('\n', section.size() - 2) + 1)) != year) {
          result.reset();
          break;
        }
        result->Block = std::move(section);
        break;
      }
    }
  }
  close(fd);
  return result;
}

// Replaces the folder's index with what the request listed; a failure (false) only
// means that the next request lists the folder again.
bool WriteIndex(const std::string& folder, const Stamp& stamp, FolderNames& known) {
  std::string header = std::string(IndexMagic) + "\n" + StampLine(stamp) + "\n";
  std::string sections;
  for (auto& [year, names] : known.Years) {
    if (names.Block.empty()) continue;
    const std::string& section = names.Block;
    char line[128];
    std::snprintf(line, sizeof line, "year %s %zu %zu %llx\n", year.c_str(), sections.size(), section.size(),
                  static_cast<unsigned long long>(Checksum(section)));
    header += line;
    sections += section;
  }
  header += "\n";
  if (header.size() > HeaderMost) return false;
  const std::string path = NameIndexPath(folder);
  const std::string directory = path.substr(0, path.rfind('/'));
  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return false;
  const std::string temporary =
      directory + "/." + path.substr(path.rfind('/') + 1) + "." + std::to_string(getpid()) + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const std::string bytes = header + sections;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (close(fd) == 0 && written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// Lists the folder: the text names of one year, or with an empty onlyYear of every
// year (for an index), by year.
void ListFolder(const std::string& folder, std::string_view onlyYear, FolderNames& known) {
  const UniqueDir dir = OpenDir(folder);
  if (!dir) ThrowFileError("Cannot search folder", folder);
  known.Years.erase(std::string(onlyYear));
  if (onlyYear.empty()) known.Years.clear();
  // Gathered as one block of text per year, then taken apart into names.
  std::map<std::string, std::string, std::less<>> blocks;
  if (!onlyYear.empty()) blocks.emplace(std::string(onlyYear), std::string());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    const std::string_view year = YearOfTextName(name);
    if (year.empty() || (!onlyYear.empty() && year != onlyYear)) continue;
    auto at = blocks.find(year);
    if (at == blocks.end()) at = blocks.emplace(std::string(year), std::string()).first;
    (at->second += name) += '\n';
  }
  for (auto& [year, block] : blocks) known.Years[year].Block = SortedBlock(block);
  known.Listed = onlyYear.empty();
}

}  // namespace

std::string NameIndexPath(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".names/" + path;
  return path.substr(0, slash) + "/.names/" + path.substr(slash + 1);
}

const TextNameCache::YearNameBlock& TextNameCache::YearNames(const std::string& folder, const std::string& yearText) {
  const std::string key = FolderKey(folder);
  FolderNames& known = known_[key];
  auto found = known.Years.find(yearText);
  if (found == known.Years.end() && !known.Listed) {
    const int64_t before = NowNanoseconds();
    const std::optional<Stamp> stamp = StampOf(key);
    if (!stamp) ThrowFileError("Cannot search folder", key);
    if (auto names = ReadIndexedYear(key, *stamp, yearText)) {
      found = known.Years.emplace(yearText, std::move(*names)).first;
    } else if (Settled(*stamp, before)) {
      ListFolder(key, "", known);
      // Saved only when nothing changed while listing either.
      if (StampOf(key) == stamp && WriteIndex(key, *stamp, known)) {
        // The other years are in the index now: kept, they would make the request's
        // memory grow with the folder's history.
        std::erase_if(known.Years, [&](const auto& year) { return year.first != yearText; });
        known.Listed = false;
      }
      found = known.Years.find(yearText);
    } else {
      // Changed a moment ago (often by this user's own last page): an index could not
      // be trusted, so only the year in hand is kept.
      ListFolder(key, yearText, known);
      found = known.Years.find(yearText);
    }
  }
  if (found == known.Years.end()) found = known.Years.emplace(yearText, YearNameBlock{}).first;
  return found->second;
}

std::vector<std::string> TextNameCache::TextNamesMatching(const std::string& folder, const std::string& yearText,
                                                          std::string_view prefix, std::string_view suffix) {
  const std::string_view block = YearNames(folder, yearText).Block;
  std::vector<std::string> names;
  for (size_t at = FirstLineNotBefore(block, prefix); at < block.size();) {
    const std::string_view name = LineAt(block, at);
    if (!name.starts_with(prefix)) break;
    if (name.size() >= prefix.size() + suffix.size() && name.ends_with(suffix)) names.emplace_back(name);
    at += name.size() + 1;
  }
  return names;
}

std::vector<std::string> TextNameCache::TextNamesOfYear(const std::string& folder, const std::string& yearText) {
  return TextNamesMatching(folder, yearText, yearText + "_", "");
}

void TextNameCache::NoteTextNameCreated(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = std::string_view(path).substr(slash + 1);
  const std::string_view year = YearOfTextName(name);
  auto folder = known_.find(std::string_view(path).substr(0, slash + 1));
  if (year.empty() || folder == known_.end()) return;
  auto names = folder->second.Years.find(year);
  if (names == folder->second.Years.end()) {
    // Years not yet looked up are read from the store when they are.
    if (!folder->second.Listed) return;
    names = folder->second.Years.emplace(std::string(year), YearNameBlock{}).first;
  }
  std::string& block = names->second.Block;
  const size_t at = FirstLineNotBefore(block, name);
  if (at == block.size() || LineAt(block, at) != name) block.insert(at, std::string(name) + "\n");
}

void TextNameCache::NoteTextNameRemoved(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = std::string_view(path).substr(slash + 1);
  auto folder = known_.find(std::string_view(path).substr(0, slash + 1));
  if (folder == known_.end()) return;
  auto names = folder->second.Years.find(YearOfTextName(name));
  if (names == folder->second.Years.end()) return;
  std::string& block = names->second.Block;
  const size_t at = FirstLineNotBefore(block, name);
  if (at < block.size() && LineAt(block, at) == name) block.erase(at, name.size() + 1);
}
