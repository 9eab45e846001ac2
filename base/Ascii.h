// ASCII case folding: names, logons, ini sections and keys compare without regard to
// the case of ASCII letters; every other byte compares as it is.
#pragma once

#include <string>
#include <string_view>

char UpperAscii(char c);
std::string UpperAscii(std::string text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// Byte order after folding ASCII letters to upper case; -1, 0 or 1.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b);
