/*
 * Wraps nettle's hash contexts and the kernel's random source behind functions on byte strings.
 * The two digest functions share one hexadecimal encoder; random bytes are returned raw.
 */
#include "base/Digest.h"

#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/Errors.h"

namespace {

// High half of the byte first, so 0x0A becomes "0a" and the text is always twice count long.
std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += Digits[bytes[i] >> 4];
    text += Digits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::string Sha256Digest(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return Hex(digest, sizeof digest);
}

std::string NameBasedUuidUrn(std::string_view name) {
  // The URL namespace of RFC 9562, 6ba7b811-9dad-11d1-80b4-00c04fd430c8.
  static constexpr uint8_t UrlNamespace[16] = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                               0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  sha1_ctx context;
  sha1_init(&context);
  // The namespace must be hashed before the name; another order would give different identifiers
  // for the same names.
  sha1_update(&context, sizeof UrlNamespace, UrlNamespace);
  sha1_update(&context, name.size(), reinterpret_cast<const uint8_t*>(name.data()));
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&context, sizeof digest, digest);
  // The top four bits become version 5 and, in byte 8, the top two become the variant: 0xAB turns
  // into 0x5B, 0xFF into 0xBF.
  digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
  // A UUID takes 16 of the 20 digest bytes.
  const std::string hex = Hex(digest, 16);
  return "urn:uuid:" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
         "-" + hex.substr(20, 12);
}

std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  // One call may deliver fewer bytes than asked, so the loop continues behind those already
  // received; an interrupted call is repeated.
  for (size_t done = 0; done < count;) {
    const ssize_t got = getrandom(bytes.data() + done, count - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw DiaryError(std::string("Cannot read random bytes: ") + std::strerror(errno));
    done += static_cast<size_t>(got);
  }
  return bytes;
}
