#include <gtest/gtest.h>

#include "orvo/request/Context.h"
#include "orvo/request/Driver.h"

namespace {

struct KindCase {
  const char* Text;
  bool Decided;
  int32_t Kind;
};

class KindCases : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindCases, DecidesKind) {
  std::string working = GetParam().Text;
  const int32_t kind = DecideRequestKind(working);
  EXPECT_EQ(kind != KindNone, GetParam().Decided) << GetParam().Text;
  if (GetParam().Decided) {
    EXPECT_EQ(kind, GetParam().Kind) << GetParam().Text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindCases,
    ::testing::Values(
        KindCase{"view=Main", true, 0}, KindCase{"view=Day", true, 1}, KindCase{"view=Week", true, 2},
        KindCase{"view=Month", true, 3}, KindCase{"view=Edit_View", true, 4},
        KindCase{"view=Add_Appointment", true, 5}, KindCase{"view=Add_Note", true, 6},
        KindCase{"view=Add_Daily", true, 7}, KindCase{"view=Edit_Appointment", true, 8},
        KindCase{"view=Edit_Note", true, 9}, KindCase{"view=Edit_Daily", true, 10},
        KindCase{"view=Edit_Preferences", true, 11}, KindCase{"view=main", false, 0},
        KindCase{"view=Add/1", false, 0}, KindCase{"view=Save_Preferences", false, 0},
        KindCase{"view=Day&action=Add_Note&entrytype=1", true, 1},
        KindCase{"action=Add_Note&entrytype=1", true, 12}, KindCase{"action=Add_Daily&entrytype=3", true, 13},
        KindCase{"action=Add_Appointment&entrytype=2", true, 14}, KindCase{"action=Add_Note&entrytype=4", true, 15},
        KindCase{"action=Add_Note&entrytype=5", true, 16}, KindCase{"action=Edit_Note&entrytype=1", true, 17},
        KindCase{"action=Edit_Note&entrytype=3", true, 18}, KindCase{"action=Edit_Note&entrytype=2", true, 19},
        KindCase{"action=Edit_Daily&entrytype=4", true, 20}, KindCase{"action=Edit_Daily&entrytype=5", true, 21},
        KindCase{"action=Delete_Daily&entrytype=1", true, 22}, KindCase{"action=Delete_Note&entrytype=3", true, 23},
        KindCase{"action=Delete_Note&entrytype=2", true, 24}, KindCase{"action=Delete_Note&entrytype=4", true, 25},
        KindCase{"action=Delete_Note&entrytype=5", true, 26}, KindCase{"action=Add_Note&entrytype=65537", true, 12},
        KindCase{"action=Add_Note&entrytype=0", false, 0}, KindCase{"action=Add_Note&entrytype=6", false, 0},
        KindCase{"action=Add_Note&entrytype=x", false, 0}, KindCase{"action=Edit_Preferences", true, 27},
        KindCase{"action=Edit_Preferences&entrytype=1", false, 0}, KindCase{"action=Add_Note", false, 0},
        KindCase{"action=add_note&entrytype=1", false, 0}, KindCase{"entrytype=1", false, 0},
        KindCase{"", false, 0}));

}  // namespace
