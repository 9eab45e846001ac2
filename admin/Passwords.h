// The web server's password file ("logon:hash" lines, htpasswd style) and the
// ways a password reaches this tool: never from the command line.
#pragma once

#include <istream>
#include <string>
#include <vector>

// A salted SHA-512 crypt hash ("$6$salt$hash") of password, salt from the system's
// random source.
std::string HashPassword(const std::string& password);
// True when password gives hash.
bool CheckPassword(const std::string& password, const std::string& hash);
// A fresh random password of letters and digits that are hard to confuse.
std::string GeneratePassword(size_t length = 14);
// Refuses (AdminError) a password that is too short or holds a line break or NUL.
void ValidatePassword(const std::string& password);

// Asks twice on the controlling terminal with echo off; AdminError without a terminal
// or when the two answers differ.
std::string ReadPasswordFromTerminal(const std::string& logon);
// One line of in, without its line end; AdminError when there is none.
std::string ReadPasswordLine(std::istream& in);

struct PasswordLine {
  std::string Logon;
  std::string Hash;
};

// The password file in memory; lines that are not "logon:hash" are kept unchanged.
class PasswordFile {
 public:
  explicit PasswordFile(std::string path);
  void Load();  // a missing file reads as empty
  // Writes it atomically, readable by its owner and group only.
  void Save() const;

  bool Has(const std::string& logon) const;
  std::string HashOf(const std::string& logon) const;  // empty when absent
  void Set(const std::string& logon, const std::string& hash);
  bool Remove(const std::string& logon);
  bool Rename(const std::string& from, const std::string& to);
  // A locked logon keeps its hash behind "!", which no password matches, so the web
  // server refuses it until it is unlocked.
  void Lock(const std::string& logon);
  void Unlock(const std::string& logon);
  bool IsLocked(const std::string& logon) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;
};
