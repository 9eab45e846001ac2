/*
 * Reads hex digits into 32-bit patterns, digit by digit for the "$" form and by strtoul for "0x",
 * and orders sort keys by unsigned bytes.
 */
#include "base/Legacy.h"

#include <cerrno>
#include <cstdlib>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first differing byte, as unsigned values; 0 when none differs before the shorter key ends.
int CompareKeys(const std::string& a, const std::string& b) {
  // Equality here does not carry over: "ab" equals both "abc" and "abd", yet those two differ.
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

std::optional<int32_t> DollarHexNumber(const std::string& digits) {
  // A ninth digit would shift the first out of the 32 bits.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t pattern = 0;
  for (const char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    pattern = (pattern << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(pattern);
}

bool StartsWithZeroX(const std::string& text) {
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

std::optional<int32_t> ZeroXHexNumber(const std::string& digits) {
  char* end = nullptr;
  // strtoul reports overflow through errno and does not clear it on success, so an old error would
  // be taken for its own.
  errno = 0;
  const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
  // unsigned long may be wider than 32 bits, hence the separate range test.
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFUL) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

bool KeyLess(const std::string& a, const std::string& b) { return CompareKeys(a, b) < 0; }

bool KeyGreater(const std::string& a, const std::string& b) { return CompareKeys(a, b) > 0; }
