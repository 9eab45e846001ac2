// The kept forms: "$" and "0x" numbers, the exchange sort's order of equal keys, values
// that move with the fill order.
#include <gtest/gtest.h>

#include <vector>

#include "base/IniFile.h"
#include "base/Legacy.h"
#include "base/Numbers.h"

namespace {

// Pins number forms and orderings that other code depends on, including the odd ones. Dollar
// numbers are read by TextToInteger, while the 0x form is known only to IniFile, so the two tests
// use different ways in. The sort tests compare the order of row numbers, since keys alone would
// not show how equal ones were arranged. The last test follows a value as it is moved.
TEST(Legacy, DollarNumbersAreThirtyTwoBitPatterns) {
  struct Case {
    const char* Text;
    std::optional<int32_t> Value;
  };
  // Up to eight digits fill 32 bits and the top bit is the sign: $80000000 is INT32_MIN and
  // $FFFFFFFF is -1. A ninth significant digit is refused. Blanks may lead but not follow.
  const Case cases[] = {
      {"$0", 0},          {"$ff", 255},       {"$FF", 255},      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN}, {"$FFFFFFFF", -1}, {"  $10", 16},   {"$", std::nullopt},
      {"$100000000", std::nullopt}, {"$1g", std::nullopt}, {"$ 1", std::nullopt}, {"$-1", std::nullopt},
      {"$1 ", std::nullopt}, {"-$1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInteger(c.Text), c.Value) << c.Text;
  // Takes the digits without the dollar sign; F0000001 is -268435455.
  EXPECT_EQ(DollarHexNumber("F0000001"), static_cast<int32_t>(0xF0000001u));
}

TEST(Legacy, ZeroXNumbersOnlyInInitialisationFiles) {
  struct Case {
    const char* Text;
    std::optional<int32_t> Value;
  };
  const Case cases[] = {
      {"0x10", 16},          {"0X1f", 31},          {"0xFFFFFFFF", -1},     {"0x100000000", std::nullopt},
      {"0xZ", std::nullopt}, {"0x", std::nullopt},  {"0x1 2", std::nullopt}, {"$10", 16},
      {"12", 12},            {"-3", -3},
  };
  // No row expects 777, so getting it back means that the text was refused.
  constexpr int32_t Default = 777;
  for (const Case& c : cases)
    EXPECT_EQ(IniFile::OfText(std::string("[s]\nk=") + c.Text + "\n").Integer("s", "k", Default), c.Value.value_or(Default))
        << c.Text;
  EXPECT_EQ(TextToInteger("0x10"), std::nullopt) << "request numbers know no 0x";
  EXPECT_TRUE(StartsWithZeroX("0x1"));
  EXPECT_FALSE(StartsWithZeroX("0x"));
  EXPECT_FALSE(StartsWithZeroX("x01"));
}

using Row = std::pair<std::string, int>;
const std::string& KeyOfRow(const Row& row) { return row.first; }

// Takes the rows by value, so sorting leaves the caller's list alone, and returns the second
// members in sorted order.
std::vector<int> SortedOrder(std::vector<Row> rows) {
  // The upper bound is inclusive, hence size minus one.
  exchange_sort::Sort(rows, 0, static_cast<int>(rows.size()) - 1, KeyOfRow);
  std::vector<int> order;
  for (const Row& row : rows) order.push_back(row.second);
  return order;
}

TEST(Legacy, ExchangeSortLeavesEqualKeysInItsOwnOrder) {
  // Keys that count as equal (one a prefix of the other) keep the order the
  // exchanges leave, which differs from a stable sort's.
  EXPECT_EQ(SortedOrder({{"Berg, Anna", 1}, {"Alm, Per", 2}, {"Berg, Anna / Sales", 3}}), (std::vector<int>{2, 3, 1}));
  // A stable sort would give 2, 4, 1, 3; here both pairs of equal keys come out reversed.
  EXPECT_EQ(SortedOrder({{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}}), (std::vector<int>{4, 2, 3, 1}));
  EXPECT_EQ(SortedOrder({{"C", 1}, {"C", 2}, {"C", 3}}), (std::vector<int>{1, 2, 3}));
  // 0xC5 is 197 and sorts after "a", which is 97. Read as a signed char it would be negative and
  // come first.
  EXPECT_EQ(SortedOrder({{"Z", 1}, {"\xC5sa", 2}, {"a", 3}}), (std::vector<int>{1, 3, 2})) << "bytes, unsigned";
}

TEST(Legacy, FillOrderValueIsWhereTheFillLastMovedIt) {
  FillOrderValue<int> cell(1);
  EXPECT_EQ(cell.Current(), 1);
  // MoveTo returns the new value and also stores it, as the next line confirms.
  EXPECT_EQ(cell.MoveTo(cell.Current() + 1), 2);
  EXPECT_EQ(cell.Current(), 2);
}

}  // namespace
