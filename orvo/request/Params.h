// CGI input: the raw request text and parameter lookup with URL decoding.
// Only this module reads the environment and stdin.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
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

// A request text that cannot be read (a "%" escape that is not hexadecimal): the
// request ends on error004, and no failure report is written.
struct MalformedRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every id list of the request (useridlist, groupidlist and their "old" and "view"
// forms) with repeated items dropped; false when one holds more than MaxListItems.
bool BoundIdLists(std::string& workingText);

// One step of URL decoding. Throws MalformedRequest for a "%" escape that is not hexadecimal.
void DecodeCharacter(std::string& escapeState, char c, std::string& value);


// A CGI variable of the process environment; nullopt when unset.
std::optional<std::string> CgiVariable(const char* name);
