#include "orvo/entries/FormTokens.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "base/Errors.h"
#include "orvo/store/FileOps.h"

namespace {

constexpr size_t TokenLength = 32;

// Held for the whole check, add and record, so that two sendings of one form cannot
// both find the token unused. Released when the descriptor closes.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ < 0) ThrowFileError("Cannot open", path);
    if (flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      ThrowFileError("Cannot lock", path);
    }
  }
  ~FolderLock() { close(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Lines "token location", oldest first.
std::optional<std::string> UsedLocation(const std::vector<std::string>& lines, const std::string& token) {
  for (const std::string& line : lines) {
    if (line.size() > TokenLength + 1 && line.compare(0, TokenLength, token) == 0 && line[TokenLength] == ' ')
      return line.substr(TokenLength + 1);
  }
  return std::nullopt;
}

std::string Remembered(std::vector<std::string> lines, const std::string& token, const std::string& location) {
  lines.push_back(token + " " + location);
  const size_t drop = lines.size() > RememberedFormTokens ? lines.size() - RememberedFormTokens : 0;
  std::string text;
  for (size_t i = drop; i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

}  // namespace

std::string NewFormToken() {
  static const char* const hex = "0123456789abcdef";
  std::random_device source;
  std::string token;
  while (token.size() < TokenLength) {
    const unsigned bits = source();
    for (int shift = 0; shift < 32 && token.size() < TokenLength; shift += 4) token += hex[(bits >> shift) & 15u];
  }
  return token;
}

bool IsFormToken(const std::string& text) {
  return text.size() == TokenLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Answer RunOncePerFormToken(FileCache& files, const std::string& folder, const std::string& userPagePrefix,
                           const std::string& token, const std::function<Answer()>& add) {
  FolderLock lock(folder + "formtokens.lock");
  const std::string usedFile = folder + "formtokens.txt";
  const std::vector<std::string> lines = OpenForReading(usedFile).value_or(std::vector<std::string>{});
  if (const auto location = UsedLocation(lines, token)) return Answer(*location);
  Answer answer = add();
  // Error pages are not remembered: correcting the form and sending it again must work.
  if (answer.Path.rfind(userPagePrefix, 0) == 0) files.WriteFileAtomic(usedFile, Remembered(lines, token, answer.Path));
  return answer;
}
