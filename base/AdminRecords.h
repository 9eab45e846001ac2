// The fixed-size records of the administration files: users.data and the two alpha
// files hold user-format records, groups.data holds names only. The diary reads them,
// the administration tool writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t UserRecordSize = 112;
inline constexpr size_t GroupRecordSize = 64;
inline constexpr size_t NameOffset = 0;
inline constexpr size_t LogonOffset = 51;
inline constexpr size_t IdOffset = 104;
inline constexpr size_t MarkOffset = 108;
inline constexpr size_t HiddenOffset = 109;
inline constexpr size_t RemovedOffset = 110;  // written by the tool; the diary reads it for feed addresses
inline constexpr size_t MaxNameLength = 50;   // user and group names (the alpha record's name field)
inline constexpr size_t MaxLogonLength = 52;  // bytes 51..103 hold the length byte and the logon

// A group's id is its number with the four high flag bits set.
inline constexpr uint32_t GroupIdFlags = 0xF0000000u;
inline constexpr uint32_t GroupNumberMask = ~GroupIdFlags;

// The length-prefixed text at offset, at most limit bytes whatever its length byte says.
std::string DecodeShortString(const std::string& record, size_t offset, size_t limit);
// The 32-bit little-endian integers of the records and of the id files.
int32_t DecodeInt32(const std::string& bytes, size_t offset);
std::string EncodeInt32(int32_t value);
// 32-bit little-endian integers of a participants or membership file; a trailing
// partial integer is no id.
std::vector<int32_t> DecodeIdFile(const std::string& bytes);
std::string EncodeIdFile(const std::vector<int32_t>& ids);
