// Behaviour kept because users and stored files can see it, although nobody would build
// it this way today. Each piece says why it stays; the rest of the program calls these
// and keeps no quirk of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// Numbers written "$" and up to eight hexadecimal digits (either case), taken as a 32-bit
// pattern: "$FFFFFFFF" is -1. Old links, forms and user ids in folder names use the
// form, so every number the program reads still accepts it. digits excludes the "$".
std::optional<int32_t> DollarHexNumber(const std::string& digits);

// Initialisation-file integers written "0x" or "0X" and hexadecimal digits (a 32-bit
// pattern), as the ini files of older installations hold them. The digits are read as
// strtoul reads them (blanks and a sign before them pass), as they always were.
bool StartsWithZeroX(const std::string& text);
std::optional<int32_t> ZeroXHexNumber(const std::string& digits);  // digits excludes "0x"

// Sort keys compared byte by byte as unsigned values; a key that is a prefix of the
// other counts as equal, so neither is less nor greater.
bool KeyLess(const std::string& a, const std::string& b);
bool KeyGreater(const std::string& a, const std::string& b);

// The exchange sort that has always ordered the entries of one quarter hour and the
// day notes of one day. Entries whose keys count as equal end up in the order it
// leaves them in, and that order shows on the pages: a stable or library sort would
// reorder them. table is a vector; keyOf(table[i]) gives an entry's key.
namespace exchange_sort {

// The first entry after first whose key differs from first's decides: its index when
// its key is greater, else first; -1 when every key counts as equal.
template <class Table, class KeyOf>
int FindPivot(const Table& table, int first, int last, KeyOf keyOf) {
  const std::string& key = keyOf(table[first]);
  for (int i = first + 1; i <= last; ++i) {
    if (KeyGreater(keyOf(table[i]), key)) return i;
    if (KeyLess(keyOf(table[i]), key)) return first;
  }
  return -1;
}

// The pivot key is greater than some key of the range and equals another, so both
// scans stop inside the range.
template <class Table, class KeyOf>
int Partition(Table& table, int l, int r, const std::string& pivot, KeyOf keyOf) {
  do {
    using std::swap;
    swap(table[l], table[r]);
    while (KeyLess(keyOf(table[l]), pivot)) ++l;
    while (!KeyLess(keyOf(table[r]), pivot)) --r;
  } while (r >= l);
  return l;
}

template <class Table, class KeyOf>
void Sort(Table& table, int first, int last, KeyOf keyOf) {
  if (first >= last) return;
  const int p = FindPivot(table, first, last, keyOf);
  if (p == -1) return;
  const std::string pivot = keyOf(table[p]);
  const int m = Partition(table, first, last, pivot, keyOf);
  Sort(table, first, m - 1, keyOf);
  Sort(table, m, last, keyOf);
}

}  // namespace exchange_sort

// Placeholders whose value depends on which placeholder the template had filled before
// them: templates written for the old page filler rely on it (a heading that names the
// month of the day cell filled last, month cells numbered in the order their day
// placeholders are met). A value that the fill moves, read where the fill stands.
template <class T>
class FillOrderValue {
 public:
  explicit FillOrderValue(T start) : value_(std::move(start)) {}
  const T& Current() const { return value_; }
  // The fill has reached a placeholder that moves the value.
  const T& MoveTo(T value) { return value_ = std::move(value); }

 private:
  T value_;
};
