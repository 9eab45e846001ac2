#include "orvo/pages/Html.h"

#include "base/Utf8.h"

namespace {

// Appends value with entities for the five markup characters; each "<BR>" becomes lineBreak.
void AppendMarkupEscaped(std::string& text, std::string_view value, std::string_view lineBreak) {
  constexpr std::string_view Marked = "&<>\"'", Break = "<BR>";
  size_t done = 0;
  for (size_t at = value.find_first_of(Marked); at != std::string_view::npos;
       at = value.find_first_of(Marked, done)) {
    text.append(value, done, at - done);
    done = at + 1;
    if (value.substr(at, Break.size()) == Break) {
      text += lineBreak;
      done = at + Break.size();
      continue;
    }
    switch (value[at]) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      default: text += "&#39;";
    }
  }
  text.append(value, done);
}

// The same, for any bytes: the pages are UTF-8, so a NUL byte or a byte that is no part
// of a well-formed UTF-8 character is shown as U+FFFD, never passed on raw.
void AppendEscaped(std::string& text, std::string_view value, std::string_view lineBreak) {
  const size_t bad = FirstMalformedUtf8(value);
  if (bad == value.size()) return AppendMarkupEscaped(text, value, lineBreak);
  AppendMarkupEscaped(text, WellFormedUtf8(value), lineBreak);
}

}  // namespace

// "<BR>" is what the decoder makes of a line break typed into a form.
void AppendPageText(std::string& text, std::string_view outsideValue) { AppendEscaped(text, outsideValue, "<BR>"); }

std::string PageText(const std::string& outsideValue) {
  std::string text;
  text.reserve(outsideValue.size());
  AppendPageText(text, outsideValue);
  return text;
}

std::string HtmlAttribute(std::string_view outsideValue) {
  std::string text;
  text.reserve(outsideValue.size());
  AppendEscaped(text, outsideValue, "&lt;BR&gt;");
  return text;
}

std::string UrlArgument(const std::string& outsideValue) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string argument;
  for (const char c : outsideValue) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Unreserved characters, and the comma of id lists, go as they are.
    if (alphanumeric || c == '-' || c == '.' || c == '_' || c == '~' || c == ',') {
      argument += c;
    } else {
      argument += '%';
      argument += Hex[byte >> 4];
      argument += Hex[byte & 0xF];
    }
  }
  return argument;
}

std::string FormFieldText(const std::string& outsideValue) {
  std::string text;
  text.reserve(outsideValue.size());
  AppendEscaped(text, outsideValue, "\r\n");
  return text;
}
