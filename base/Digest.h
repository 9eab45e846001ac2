// Digests of byte strings (nettle), for hashed secrets and name-based identifiers.
#pragma once

#include <string>
#include <string_view>

// SHA-256 as 64 lower-case hexadecimal digits.
std::string Sha256Digest(std::string_view bytes);
// A name-based UUID (version 5, SHA-1) of name in the URL namespace, as "urn:uuid:...".
std::string NameBasedUuidUrn(std::string_view name);
// count bytes from the kernel's random source; throws DiaryError when it fails.
std::string RandomBytes(size_t count);
