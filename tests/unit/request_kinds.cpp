#include <gtest/gtest.h>

#include "orvo/request/Context.h"
#include "orvo/request/Driver.h"

namespace {

struct tKindCase {
  const char* Text;
  bool Decided;
  int32_t Kind;
};

class KindCases : public ::testing::TestWithParam<tKindCase> {};

TEST_P(KindCases, DecidesKind) {
  std::string working = GetParam().Text;
  VavData.RequestKind = KindNone;
  EXPECT_EQ(DecideRequestKind(working), GetParam().Decided) << GetParam().Text;
  if (GetParam().Decided) {
    EXPECT_EQ(VavData.RequestKind, GetParam().Kind) << GetParam().Text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindCases,
    ::testing::Values(
        tKindCase{"view=Main", true, 0}, tKindCase{"view=Day", true, 1}, tKindCase{"view=Week", true, 2},
        tKindCase{"view=Month", true, 3}, tKindCase{"view=Edit_View", true, 4},
        tKindCase{"view=Add_Appointment", true, 5}, tKindCase{"view=Add_Note", true, 6},
        tKindCase{"view=Add_Daily", true, 7}, tKindCase{"view=Edit_Appointment", true, 8},
        tKindCase{"view=Edit_Note", true, 9}, tKindCase{"view=Edit_Daily", true, 10},
        tKindCase{"view=Edit_Preferences", true, 11}, tKindCase{"view=main", false, 0},
        tKindCase{"view=Day&action=Add_Note&entrytype=1", true, 1},
        tKindCase{"action=Add_Note&entrytype=1", true, 12}, tKindCase{"action=Add_Daily&entrytype=3", true, 13},
        tKindCase{"action=Add_Appointment&entrytype=2", true, 14}, tKindCase{"action=Add_Note&entrytype=4", true, 15},
        tKindCase{"action=Add_Note&entrytype=5", true, 16}, tKindCase{"action=Edit_Note&entrytype=1", true, 17},
        tKindCase{"action=Edit_Note&entrytype=3", true, 18}, tKindCase{"action=Edit_Note&entrytype=2", true, 19},
        tKindCase{"action=Edit_Daily&entrytype=4", true, 20}, tKindCase{"action=Edit_Daily&entrytype=5", true, 21},
        tKindCase{"action=Delete_Daily&entrytype=1", true, 22}, tKindCase{"action=Delete_Note&entrytype=3", true, 23},
        tKindCase{"action=Delete_Note&entrytype=2", true, 24}, tKindCase{"action=Delete_Note&entrytype=4", true, 25},
        tKindCase{"action=Delete_Note&entrytype=5", true, 26}, tKindCase{"action=Add_Note&entrytype=65537", true, 12},
        tKindCase{"action=Add_Note&entrytype=0", false, 0}, tKindCase{"action=Add_Note&entrytype=6", false, 0},
        tKindCase{"action=Add_Note&entrytype=x", false, 0}, tKindCase{"action=Edit_Preferences", true, 27},
        tKindCase{"action=Edit_Preferences&entrytype=1", false, 0}, tKindCase{"action=Add_Note", false, 0},
        tKindCase{"action=add_note&entrytype=1", false, 0}, tKindCase{"entrytype=1", false, 0},
        tKindCase{"", false, 0}));

}  // namespace
