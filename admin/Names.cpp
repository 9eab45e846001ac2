/*
 * Checks the characters of names, compares names, and finds groups by id or name.
 * CheckNameCharacters decodes the UTF-8 itself through NextCodePoint and throws AdminError at the
 * first bad character. Both uniqueness checks and the group lookup share SameName, so a name that
 * counts as taken is also one the lookup would match. Removed entries are passed over in each of
 * these searches, which frees their names for use again.
 */
#include "admin/Names.h"

#include <cctype>

#include "base/Ascii.h"
#include "base/Numbers.h"

namespace {

// The code point at text[at], advancing at; nullopt for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> NextCodePoint(const std::string& text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above gets length 0 and is
  // refused.
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The shift leaves just the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
  // for 4.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3F);
  }
  // Indexed by length, this catches overlong forms: C0 80 decodes to 0, below the 0x80 that two
  // bytes must reach.
  static const char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < Smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
  at += length;
  return point;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool ShowsNothing(char32_t c) {
  return c == 0xAD || c == 0x34F || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
         c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

}  // namespace

void CheckNameCharacters(const std::string& name, const std::string& what) {
  for (size_t at = 0; at < name.size();) {
    const auto point = NextCodePoint(name, at);
    if (!point) throw AdminError("The " + what + " is not valid UTF-8");
    if (IsControl(*point)) throw AdminError("The " + what + " holds a control character");
    if (ShowsNothing(*point)) throw AdminError("The " + what + " holds a character that shows nothing");
  }
}

// Folds ASCII letters only, so "Anna" equals "anna" but "Änne" and "änne" are different names.
bool SameName(const std::string& a, const std::string& b) { return EqualIgnoringAsciiCase(a, b); }

// except lets a user keep the present name or change only its case without clashing with their own
// entry.
void CheckUserNameFree(const std::vector<UserEntry>& users, const std::string& name, int32_t except) {
  for (const UserEntry& user : users)
    if (user.Id != except && !user.Removed && SameName(user.Name, name))
      throw AdminError("User " + std::to_string(user.Id) + " (" + user.Logon + ") is already called \"" + user.Name +
                       "\"");
}

void CheckGroupNameFree(const std::vector<GroupEntry>& groups, const std::string& name, int32_t exceptNumber) {
  for (const GroupEntry& group : groups)
    if (group.Number != exceptNumber && !group.Removed && SameName(group.Name, name))
      throw AdminError("Group " + std::to_string(group.Id()) + " is already called \"" + group.Name + "\"");
}

std::optional<int32_t> GroupIdFromText(const std::vector<GroupEntry>& groups, const std::string& text) {
  const bool number = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
  // Text made only of digits and minus signs is taken as an id and never tried as a name, so a
  // group called "2024" is not found by that name. The id is not looked up in groups, so a result
  // does not prove that the group exists.
  if (number) {
    const auto id = TextToInteger(text);
    if (id && GroupNumberOf(*id) >= 1) return id;
    return std::nullopt;
  }
  for (const GroupEntry& group : groups)
    if (!group.Removed && SameName(group.Name, text)) return group.Id();
  return std::nullopt;
}
