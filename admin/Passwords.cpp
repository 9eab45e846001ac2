/*
 * Makes, checks and reads passwords and edits the lines of a password file in memory. The
 * functions that ask for or read a password return it unchecked; HashPassword validates before it
 * hashes, so the length and character rules hold for every hash made here. PasswordFile looks up
 * and changes lines_ alone: Load fills it, and Save writes the whole file back from it. Load
 * therefore has to come before the edits, or Save would drop the entries already on disk.
 */
#include "admin/Passwords.h"

#include <crypt.h>
#include <fcntl.h>
#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "admin/AdminFiles.h"
#include "base/UniqueFd.h"

namespace {

constexpr size_t MinPasswordLength = 8;

// Wipes a crypt work area before it is freed: it held the password.
struct CryptArea {
  crypt_data Data{};
  ~CryptArea() { explicit_bzero(&Data, sizeof Data); }
};

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until count bytes are filled.
std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t got = getrandom(bytes.data() + done, count - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw AdminError(std::string("No random numbers from the system: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(got);
  }
  return bytes;
}

// Reads byte by byte so that nothing after the line end is consumed: the next call still finds its
// own line. End of input or a read error ends the line with what has arrived so far.
std::string ReadTerminalLine(int fd) {
  std::string line;
  char c;
  for (;;) {
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Echo off for the life of the object, restored on every way out.
class NoEcho {
 public:
  explicit NoEcho(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) throw AdminError("Cannot switch the terminal's echo off");
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // With ECHO off the Enter key would show nothing either; ECHONL still prints the line break,
    // so the next prompt starts on a new line.
    quiet.c_lflag |= ECHONL;
    if (tcsetattr(fd_, TCSAFLUSH, &quiet) != 0) throw AdminError("Cannot switch the terminal's echo off");
  }
  ~NoEcho() { tcsetattr(fd_, TCSAFLUSH, &saved_); }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  int fd_;
  termios saved_{};
};

// A line without a colon gives an empty logon, so a lookup for a real logon passes over it.
std::string LogonOfLine(const std::string& line) {
  const size_t colon = line.find(':');
  return colon == std::string::npos ? std::string() : line.substr(0, colon);
}

}  // namespace

std::string HashPassword(const std::string& password) {
  ValidatePassword(password);
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // A null random source makes the library take its salt from the system's.
  if (crypt_gensalt_rn("$6$", 0, nullptr, 0, setting, sizeof setting) == nullptr || setting[0] == '*')
    throw AdminError("Cannot make a password salt");
  // On the heap because crypt_data is tens of kilobytes large.
  auto area = std::make_unique<CryptArea>();
  const char* hash = crypt_rn(password.c_str(), setting, &area->Data, sizeof area->Data);
  if (hash == nullptr || hash[0] == '*' || std::strncmp(hash, "$6$", 3) != 0)
    throw AdminError("Cannot hash the password");
  return hash;
}

bool CheckPassword(const std::string& password, const std::string& hash) {
  if (hash.empty() || hash[0] == '*') return false;
  auto area = std::make_unique<CryptArea>();
  // The stored hash serves as the setting: crypt takes method and salt from its start, so the same
  // password gives the same string again. A hash behind the lock mark is no valid setting and
  // fails here.
  const char* computed = crypt_rn(password.c_str(), hash.c_str(), &area->Data, sizeof area->Data);
  return computed != nullptr && computed[0] != '*' && hash == computed;
}

std::string GeneratePassword(size_t length) {
  // No 0/O, 1/l/I: the password is read off a screen once and typed.
  static const std::string alphabet = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // The alphabet has 57 characters, so limit is 256 - 28 = 228, four full rounds. Byte 227 gives
  // index 56, the last character; 228 to 255 are thrown away, as they would favour the first 28.
  const unsigned limit = 256 - (256 % alphabet.size());  // no bias from the modulo
  std::string password;
  while (password.size() < length) {
    // Rejected bytes can leave the password short, in which case the outer loop draws another
    // batch.
    for (char c : RandomBytes(length)) {
      const unsigned value = static_cast<unsigned char>(c);
      if (value < limit && password.size() < length) password.push_back(alphabet[value % alphabet.size()]);
    }
  }
  return password;
}

void ValidatePassword(const std::string& password) {
  if (password.size() < MinPasswordLength)
    throw AdminError("The password is too short: use at least " + std::to_string(MinPasswordLength) + " characters");
  if (password.size() >= CRYPT_MAX_PASSPHRASE_SIZE) throw AdminError("The password is too long");
  // The length 3 is needed: without it the string would end before the NUL. crypt reads a C
  // string, so a password with a NUL would count only up to there.
  if (password.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    throw AdminError("The password holds a line break or a NUL character");
}

std::string ReadPasswordFromTerminal(const std::string& logon) {
  const UniqueFd terminal(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!terminal.Valid())
    throw AdminError("No terminal to ask for the password: give it on standard input with --password-stdin");
  const int fd = terminal.Get();
  std::string first, second;
  {
    // The block ends before the answers are compared, so echo is back on by then, also when a
    // write throws.
    NoEcho quiet(fd);
    const std::string prompt = "New password for " + logon + ": ";
    const std::string again = "Repeat the password: ";
    if (write(fd, prompt.data(), prompt.size()) < 0) throw AdminError("Cannot write to the terminal");
    first = ReadTerminalLine(fd);
    if (write(fd, again.data(), again.size()) < 0) throw AdminError("Cannot write to the terminal");
    second = ReadTerminalLine(fd);
  }
  if (first != second) throw AdminError("The two passwords differ; nothing was changed");
  return first;
}

std::string ReadPasswordLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) throw AdminError("No password on standard input");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

PasswordFile::PasswordFile(std::string path) : path_(std::move(path)) {}

void PasswordFile::Load() {
  lines_.clear();
  const auto file = ReadWholeFile(path_);
  if (!file) return;
  const std::string& bytes = *file;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Empty lines and carriage returns are not kept, so a Save after Load writes the file without
    // them.
    if (!line.empty()) lines_.push_back(line);
    start = end + 1;
  }
}

void PasswordFile::Save() const {
  std::string bytes;
  for (const std::string& line : lines_) bytes += line + "\n";
  ReplaceFile(path_, bytes, 0640);
}

bool PasswordFile::Has(const std::string& logon) const { return !HashOf(logon).empty(); }

// The first line with the logon wins, and everything after its first colon is the hash.
std::string PasswordFile::HashOf(const std::string& logon) const {
  for (const std::string& line : lines_)
    if (LogonOfLine(line) == logon) return line.substr(logon.size() + 1);
  return "";
}

void PasswordFile::Set(const std::string& logon, const std::string& hash) {
  for (std::string& line : lines_) {
    if (LogonOfLine(line) == logon) {
      line = logon + ":" + hash;
      return;
    }
  }
  lines_.push_back(logon + ":" + hash);
}

// Removes every line of the logon, duplicates included; otherwise a later one would take effect.
bool PasswordFile::Remove(const std::string& logon) {
  const size_t before = lines_.size();
  std::erase_if(lines_, [&](const std::string& line) { return LogonOfLine(line) == logon; });
  return lines_.size() != before;
}

bool PasswordFile::Rename(const std::string& from, const std::string& to) {
  bool found = false;
  for (std::string& line : lines_) {
    if (LogonOfLine(line) == from) {
      // The rest starts at the colon: renaming "ann" to "bea" turns "ann:HASH" into "bea" +
      // ":HASH".
      line = to + line.substr(from.size());
      found = true;
    }
  }
  return found;
}

namespace {
constexpr char LockMark = '!';
}  // namespace

void PasswordFile::Lock(const std::string& logon) {
  const std::string hash = HashOf(logon);
  // A second Lock adds no second mark, so one Unlock always brings the hash back.
  if (!hash.empty() && hash.front() != LockMark) Set(logon, LockMark + hash);
}

void PasswordFile::Unlock(const std::string& logon) {
  const std::string hash = HashOf(logon);
  if (!hash.empty() && hash.front() == LockMark) Set(logon, hash.substr(1));
}

bool PasswordFile::IsLocked(const std::string& logon) const {
  const std::string hash = HashOf(logon);
  return !hash.empty() && hash.front() == LockMark;
}
