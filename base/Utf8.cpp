/*
 * Walks text one character at a time through CharacterLength, which both public functions share,
 * so the first offset FirstMalformedUtf8 reports is also the first place WellFormedUtf8 replaces.
 */
#include "base/Utf8.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// The length of the well-formed character at text[at] (not NUL), or 0.
size_t CharacterLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead == 0) return 0;
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // C0 and C1 could start only overlong forms, so two-byte leads begin at C2; a continuation byte
  // (80 to BF) in the lead's place ends in the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below: indexing a string_view does not check its bounds.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

size_t FirstMalformedUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = CharacterLength(text, at);
    if (length == 0) return at;
    at += length;
  }
  return text.size();
}

std::string WellFormedUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = CharacterLength(text, at);
    if (length == 0) {
      result += Replacement;
      // One byte is passed over, not the length the lead promised, so a good character right after
      // a broken lead survives: E2 41 gives U+FFFD and "A". A cut-off E2 82 gives two
      // replacements.
      ++at;
    } else {
      result.append(text, at, length);
      at += length;
    }
  }
  return result;
}
