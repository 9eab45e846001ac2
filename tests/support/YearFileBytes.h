// Positions in the store's 366-day year layout and the four bits of a slot, computed
// independently of the program so tests can check its files.
#pragma once

#include <cstdint>
#include <string>

inline int DayIndex(int month, int day) {
  static const int first[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  return first[month - 1] + day - 1;
}

inline int SlotIndex(int month, int day, int daySlot) { return DayIndex(month, day) * 96 + daySlot; }

// The four bits of slot n in a year file image.
inline int Nibble(const std::string& bytes, int n) {
  const auto byte = static_cast<uint8_t>(bytes.at(static_cast<size_t>(n / 2)));
  return n % 2 == 0 ? byte >> 4 : byte & 0x0F;
}
