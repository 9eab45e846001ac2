/*
 * Splits ini text into lines and answers a lookup by scanning those lines from the top; no index
 * of sections or keys is kept. An IniFile holds the lines of one read, while the free IniRead
 * functions read the file again on each call, yet both take their answer from FindValue and
 * Shortened and so agree. A write reads the file whole, lets Set edit the lines, joins them with
 * Text and hands the result to ReplaceFile.
 */
#include "base/IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Legacy.h"
#include "base/Numbers.h"

namespace {

constexpr size_t MaxValueLength = 1023;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  // Split by hand: a string stream would set up the C++ locale, which costs a request
  // more than the whole file.
  std::vector<std::string> lines;
  // A line end at the very end adds no empty line, but blank lines inside are kept for Set and
  // Text: "a\r\n\nb" gives "a", "", "b".
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The lines of the file without their ends; nullopt when it does not exist.
// Throws when it exists and cannot be read (a link, unless it reads as absent).
std::optional<std::vector<std::string>> ReadIniLines(const std::string& path, AtLink atLink) {
  const auto bytes = ReadWholeFile(path, atLink);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

// "[name]" gives name; other lines nullopt.
std::optional<std::string> SectionName(const std::string& line) {
  const std::string t = Trim(line);
  // The size test comes first because front and back need a non-empty string. "[ Main ]" gives
  // "Main", while "[Main] x" is no header because it does not end in a bracket.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return Trim(t.substr(1, t.size() - 2));
  return std::nullopt;
}

// The value of key in section, from lines.
std::optional<std::string> FindValue(const std::vector<std::string>& lines, const std::string& section,
                                     const std::string& key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (auto name = SectionName(line)) {
      // Set anew at each header, so a section that occurs twice is searched in both places and the
      // first matching key wins.
      inSection = EqualIgnoringAsciiCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    // The first "=" divides: "a=b=c" is key "a" with value "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (EqualIgnoringAsciiCase(Trim(line.substr(0, eq)), key)) return Trim(line.substr(eq + 1));
  }
  return std::nullopt;
}

std::optional<int32_t> IniInteger(const std::string& text) {
  // Tested first because TextToInteger refuses the "x". "0x1F" gives 31; a bare "0x" falls through
  // and gives nullopt, so callers use their default.
  if (StartsWithZeroX(text)) return ZeroXHexNumber(text.substr(2));
  return TextToInteger(text);
}

std::optional<std::string> Shortened(std::optional<std::string> value) {
  if (value && value->size() > MaxValueLength) value->resize(MaxValueLength);
  return value;
}

std::optional<std::string> ReadValue(const std::string& path, const std::string& section, const std::string& key,
                                     bool strict) {
  std::optional<std::vector<std::string>> lines;
  try {
    lines = ReadIniLines(path, AtLink::Fail);
  } catch (const DiaryError&) {
    if (strict) throw;
    return std::nullopt;
  }
  // A missing file gives nullopt in strict mode too; strict concerns a failed read.
  if (!lines) return std::nullopt;
  return Shortened(FindValue(*lines, section, key));
}

}  // namespace

IniFile IniFile::Read(const std::string& path) {
  IniFile file;
  try {
    file.lines_ = ReadIniLines(path, AtLink::Fail).value_or(std::vector<std::string>{});
  } catch (const DiaryError&) {
    // Read like the single lookups: an unreadable file or a link gives every default.
  }
  return file;
}

IniFile IniFile::ReadStrict(const std::string& path) {
  IniFile file;
  file.lines_ = ReadIniLines(path, AtLink::Fail).value_or(std::vector<std::string>{});
  return file;
}

IniFile IniFile::OfText(const std::string& bytes) {
  IniFile file;
  file.lines_ = SplitLines(bytes);
  return file;
}

std::optional<std::string> IniFile::Find(const std::string& section, const std::string& key) const {
  return Shortened(FindValue(lines_, section, key));
}

std::string IniFile::String(const std::string& section, const std::string& key, const std::string& defaultValue) const {
  // A key that is present with nothing after "=" gives "", not the default.
  return Find(section, key).value_or(defaultValue);
}

int32_t IniFile::Integer(const std::string& section, const std::string& key, int32_t defaultValue) const {
  const auto value = Find(section, key);
  if (!value) return defaultValue;
  return IniInteger(*value).value_or(defaultValue);
}

std::string IniReadString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
  auto value = ReadValue(path, section, key, false);
  return value ? *value : defaultValue;
}

int32_t IniReadInteger(const std::string& path, const std::string& section, const std::string& key,
                       int32_t defaultValue) {
  const auto value = ReadValue(path, section, key, false);
  if (!value) return defaultValue;
  return IniInteger(*value).value_or(defaultValue);
}

int32_t IniReadIntegerStrict(const std::string& path, const std::string& section, const std::string& key,
                             int32_t defaultValue) {
  const auto value = ReadValue(path, section, key, true);
  if (!value) return defaultValue;
  return IniInteger(*value).value_or(defaultValue);
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  // A line break would end the value early and let the rest become keys of its own.
  if (value.find_first_of("\r\n") != std::string::npos)
    throw DiaryError("Value for [" + section + "] " + key + " holds a line break");
  std::vector<std::string>& lines = lines_;
  const std::string newLine = key + "=" + value;

  bool inSection = false;
  bool sectionSeen = false;
  // Where a new key would go: after the last non-blank line of the section, so blank lines before
  // the next header stay below it. With "[a]", "x=1", "", "[b]" a new key for a goes to index 2.
  // npos means an existing line was replaced and nothing is inserted.
  size_t insertAt = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i])) {
      // The first section of this name is the one edited; FindValue meets it first as well, so a
      // lookup reaches the new line before a later duplicate.
      if (inSection) break;
      inSection = EqualIgnoringAsciiCase(*name, section);
      if (inSection) {
        sectionSeen = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    const size_t eq = lines[i].find('=');
    if (eq != std::string::npos && EqualIgnoringAsciiCase(Trim(lines[i].substr(0, eq)), key)) {
      // The whole line is rewritten, with the key spelled as the caller gave it and spaces around
      // "=" gone.
      lines[i] = newLine;
      insertAt = std::string::npos;
      break;
    }
    if (!Trim(lines[i]).empty()) insertAt = i + 1;
  }
  if (!sectionSeen) {
    lines.push_back("[" + section + "]");
    lines.push_back(newLine);
  } else if (insertAt != std::string::npos) {
    lines.insert(lines.begin() + static_cast<long>(insertAt), newLine);
  }
}

std::string IniFile::Text() const {
  std::string bytes;
  // Each line gets a plain LF, so a file with CR LF ends comes back with LF, and a last line
  // without an end gains one.
  for (const std::string& line : lines_) bytes += line + "\n";
  return bytes;
}

void IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  // Checked before the file is read, and with the path in the message, which Set does not know.
  if (value.find_first_of("\r\n") != std::string::npos)
    throw DiaryError("Value for [" + section + "] " + key + " in " + path + " holds a line break");
  // A link is never written through nor copied: the new file replaces the link itself.
  IniFile file = IniFile::OfText(ReadWholeFile(path, AtLink::ReadAsAbsent).value_or(""));
  file.Set(section, key, value);
  ReplaceFile(path, file.Text());
}
