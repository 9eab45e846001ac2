// CGI input: the raw request text and parameter lookup with URL decoding.
// Only this module reads the environment and stdin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Ascii.h"
#include "base/Numbers.h"

// The largest request body read (1 MB); the web server has the same limit.
constexpr int32_t MaxBodyLength = 1024 * 1024;

// QUERY_STRING (when non-empty), else CONTENT_LENGTH bytes of standard input; a body
// over MaxBodyLength is not read at all (empty text).
std::string ReadRequestText();
// True when the request announces a body over MaxBodyLength (and has no query).
bool RequestBodyTooLarge();

struct Parameter {
  bool Found = false;
  std::string Value;
};

// Looks "name" up in the working text, cuts out every occurrence used and joins
// repeated values with ",". One pass over the text, however often the name repeats.
Parameter GetParameter(const std::string& name, std::string& workingText);

// One step of URL decoding. Throws DiaryError for a "%" escape that is not hexadecimal.
void DecodeCharacter(std::string& escapeState, char c, std::string& value);


// A CGI variable of the process environment; nullopt when unset.
std::optional<std::string> CgiVariable(const char* name);
