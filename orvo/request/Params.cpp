#include "orvo/request/Params.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/Errors.h"
#include "base/IdList.h"

namespace {

constexpr size_t QueryBufferSize = 4000;  // includes the terminating zero
constexpr unsigned char TimesSign = 0xD7;  // "&times" as a browser reads it

bool EndsValue(char c) { return c == '&' || static_cast<unsigned char>(c) == TimesSign; }

std::string ReadBody(int32_t length) {
  std::string body;
  body.reserve(static_cast<size_t>(length));
  while (static_cast<int32_t>(body.size()) < length) {
    const int c = std::fgetc(stdin);
    if (c == EOF) break;  // a short body is taken as far as it came
    body.push_back(static_cast<char>(c));
  }
  return body;
}

}  // namespace

std::optional<std::string> CgiVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

bool HasQuery() {
  const auto query = CgiVariable("QUERY_STRING");
  return query && !query->empty();
}

// CONTENT_LENGTH when it is a positive number; 0 otherwise.
int32_t AnnouncedBodyLength() {
  const auto lengthText = CgiVariable("CONTENT_LENGTH");
  if (!lengthText) return 0;
  const auto length = TextToInteger(*lengthText);
  return length && *length > 0 ? *length : 0;
}

}  // namespace

bool RequestBodyTooLarge() { return !HasQuery() && AnnouncedBodyLength() > MaxBodyLength; }

std::string ReadRequestText() {
  if (HasQuery()) {
    const std::string query = *CgiVariable("QUERY_STRING");
    if (query.size() >= QueryBufferSize) return "TOO LONG!";
    return query;
  }
  const int32_t length = AnnouncedBodyLength();
  if (length <= 0 || length > MaxBodyLength) return "";
  return ReadBody(length);
}

void DecodeCharacter(std::string& escapeState, char c, std::string& value) {
  if (!escapeState.empty()) {
    escapeState.push_back(c);
    if (escapeState.size() == 3) {
      if (escapeState == "$0D") value += "<BR>";
      const auto code = TextToInteger(escapeState);
      if (!code) throw MalformedRequest("'" + escapeState.substr(1) + "' is not a valid hexadecimal escape");
      value.push_back(static_cast<char>(*code));
      escapeState.clear();
    }
  } else if (c == '%') {
    escapeState = "$";
  } else if (c == '+') {
    value.push_back(' ');
  } else {
    value.push_back(c);
  }
}

Parameter GetParameter(const std::string& name, std::string& workingText) {
  Parameter result;
  const std::string key = UpperAscii(name) + "=";
  const std::string upper = UpperAscii(workingText);
  size_t p = upper.find(key);
  if (p == std::string::npos) return result;
  if (!(p == 0 || workingText[p - 1] == '&' || static_cast<unsigned char>(workingText[p]) == TimesSign))
    return result;
  // Cutting an occurrence out never makes a new one before the cut (a key holds no
  // "&" and 0xD7 only as its first byte), so the search goes on from each cut, and
  // the shortened text is built once: what lies between the cuts.
  std::string kept = workingText.substr(0, p);
  size_t end = p;
  for (;;) {
    if (result.Found) result.Value += ",";
    result.Found = true;
    std::string escapeState;
    end = p + key.size();
    for (; end < workingText.size() && !EndsValue(workingText[end]); ++end)
      DecodeCharacter(escapeState, workingText[end], result.Value);
    const size_t next = upper.find(key, end);
    if (next == std::string::npos) break;
    // In the shortened text the byte before the next occurrence is the one before it
    // here or, when it follows the cut directly, the last byte kept.
    const bool atStart = next == end && kept.empty();
    const char before = next > end ? workingText[next - 1] : kept.empty() ? '\0' : kept.back();
    if (!atStart && before != '&') break;
    kept.append(workingText, end, next - end);
    p = next;
  }
  kept.append(workingText, end, std::string::npos);
  workingText.swap(kept);
  return result;
}

namespace {

// Escapes all but letters, digits, "," and "-", so that GetParameter gives value back.
std::string ParameterValueText(const std::string& value) {
  static const char* const hex = "0123456789ABCDEF";
  std::string text;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == ',' || c == '-') {
      text += c;
    } else {
      text += '%';
      text += hex[byte >> 4];
      text += hex[byte & 15u];
    }
  }
  return text;
}

}  // namespace

bool BoundIdLists(std::string& workingText) {
  for (const char* name :
       {"useridlist", "groupidlist", "useridlistold", "groupidlistold", "useridlistview", "groupidlistview"}) {
    const Parameter list = GetParameter(name, workingText);
    if (!list.Found) continue;
    const std::optional<std::string> distinct = DistinctListItems(list.Value);
    if (!distinct) return false;
    workingText += "&" + std::string(name) + "=" + ParameterValueText(*distinct);
  }
  return true;
}
