/*
 * Converts between raw record bytes and values, independent of the machine's byte order. The
 * single-value decoders check no bounds, so the caller passes a record long enough for the offset.
 */
#include "base/AdminRecords.h"

#include <algorithm>

std::string DecodeShortString(const std::string& record, size_t offset, size_t limit) {
  // Read as unsigned, or a length byte above 127 could turn negative; 200 with limit 50 gives 50.
  const size_t length = std::min<size_t>(static_cast<unsigned char>(record[offset]), limit);
  return record.substr(offset + 1, length);
}

int32_t DecodeInt32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  // Ids with the top bit set come out negative: bytes 03 00 00 F0 give -268435453.
  return static_cast<int32_t>(value);
}

std::string EncodeInt32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  std::string bytes(4, '\0');
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

std::vector<int32_t> DecodeIdFile(const std::string& bytes) {
  std::vector<int32_t> ids;
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) ids.push_back(DecodeInt32(bytes, at));
  return ids;
}

std::string EncodeIdFile(const std::vector<int32_t>& ids) {
  std::string bytes;
  bytes.reserve(ids.size() * 4);
  for (int32_t id : ids) bytes += EncodeInt32(id);
  return bytes;
}
