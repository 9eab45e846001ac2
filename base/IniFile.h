// Initialisation files (sections in brackets, key=value lines), read and written by
// section and key. Names compare without regard to case; a missing file, section or
// key gives the caller's default. Writes replace the file atomically.
// A symbolic link in the file's place is not followed: reads give the defaults (the
// strict read throws), a write replaces the link with a file of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A file read once and asked many times: the same answers as the functions below give
// for the file as it was when read.
class IniFile {
 public:
  // A missing or unreadable file reads as empty.
  static IniFile Read(const std::string& path);
  // Like IniReadIntegerStrict: throws DiaryError when the file exists and cannot be read.
  static IniFile ReadStrict(const std::string& path);
  // The file's bytes, read by the caller.
  static IniFile OfText(const std::string& bytes);
  // At most 1023 characters; nullopt when the section or key is missing.
  std::optional<std::string> Find(const std::string& section, const std::string& key) const;
  std::string String(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  int32_t Integer(const std::string& section, const std::string& key, int32_t defaultValue) const;
  // Sets key in section as IniWriteString does, in the lines held; Text gives the file to write.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

// At most 1023 characters come back.
std::string IniReadString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue);
// "0x" hexadecimal, else TextToInteger, else the default.
int32_t IniReadInteger(const std::string& path, const std::string& section, const std::string& key,
                       int32_t defaultValue);
// Creates the file and the section when needed, keeps every other line. Throws
// DiaryError on failure, and for a value holding CR or LF (the file is unchanged).
void IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);
// Reads like IniReadInteger but throws DiaryError when the file exists and cannot be read.
int32_t IniReadIntegerStrict(const std::string& path, const std::string& section, const std::string& key,
                             int32_t defaultValue);
