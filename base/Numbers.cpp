/*
 * Reads a decimal integer in one pass, refusing the text at the first wrong byte, and leaves "$"
 * forms to DollarHexNumber.
 */
#include "base/Numbers.h"

#include "base/Legacy.h"

std::optional<int32_t> TextToInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return std::nullopt;
  if (text[i] == '$') return DollarHexNumber(text.substr(i + 1));
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // 2147483648 passes here so that "-2147483648" can be read; without the minus the test after
    // the loop refuses it. Stopping early also keeps value from overflowing.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}
