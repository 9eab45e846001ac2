// Well-formed UTF-8: what the pages and calendar files promise their readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The offset of the first NUL byte or byte that does not belong to a well-formed UTF-8
// character (overlong forms, surrogates and code points past U+10FFFF included); the
// text's size when there is none.
size_t FirstMalformedUtf8(std::string_view text);
// The text with each NUL byte and each malformed sequence replaced by U+FFFD.
std::string WellFormedUtf8(std::string_view text);
