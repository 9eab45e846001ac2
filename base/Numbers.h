// The one conversion of text to a 32-bit integer that every program uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Leading blanks, then [+-]digits or "$" and up to eight hex digits; nothing after.
std::optional<int32_t> TextToInteger(const std::string& text);
