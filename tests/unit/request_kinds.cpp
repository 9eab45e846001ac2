/*
 * Checks which RequestKind is decided from the text of a request, one table row per test. A view
 * parameter decides alone, even when an action follows it. Without a view, the action's verb and
 * the number in entrytype decide together, and the noun in the action does not count for entries.
 * Whatever fits no rule must give None rather than a nearby kind.
 */
#include <gtest/gtest.h>

#include "orvo/calendar/Kinds.h"
#include "orvo/request/Driver.h"

namespace {

// One request text and the kind it must give.
struct KindCase {
  const char* Text;
  RequestKind Kind;  // None: no kind is decided
};

class KindCases : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindCases, DecidesKind) {
  // Each case gets a string of its own, so whatever the call does to its working text cannot reach
  // another case.
  std::string working = GetParam().Text;
  EXPECT_EQ(DecideRequestKind(working), GetParam().Kind) << GetParam().Text;
}

// Entry type 1 is an appointment, 2 a timed note, 3 a general note, and 4 and 5 the two daily
// kinds, so Add_Daily with type 3 gives AddGeneralNote. 65537 is 65536 + 1 and counts as 1, its
// low 16 bits, while 0, 6 and x give None. Saving preferences works the other way round: it needs
// entrytype to be absent. Parameter values are matched with their case, so view=main and add_note
// decide nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindCases,
    ::testing::Values(
        KindCase{"view=Main", RequestKind::Main},
        KindCase{"view=Day", RequestKind::Day},
        KindCase{"view=Week", RequestKind::Week},
        KindCase{"view=Month", RequestKind::Month},
        KindCase{"view=Edit_View", RequestKind::Select},
        KindCase{"view=Add_Appointment", RequestKind::AddAppointmentForm},
        KindCase{"view=Add_Note", RequestKind::AddNoteForm},
        KindCase{"view=Add_Daily", RequestKind::AddDailyForm},
        KindCase{"view=Edit_Appointment", RequestKind::EditAppointmentForm},
        KindCase{"view=Edit_Note", RequestKind::EditNoteForm},
        KindCase{"view=Edit_Daily", RequestKind::EditDailyForm},
        KindCase{"view=Edit_Preferences", RequestKind::Preferences},
        KindCase{"view=main", RequestKind::None},
        KindCase{"view=Add/1", RequestKind::None},
        KindCase{"view=Save_Preferences", RequestKind::None},
        KindCase{"view=Day&action=Add_Note&entrytype=1", RequestKind::Day},
        KindCase{"action=Add_Note&entrytype=1", RequestKind::AddAppointment},
        KindCase{"action=Add_Daily&entrytype=3", RequestKind::AddGeneralNote},
        KindCase{"action=Add_Appointment&entrytype=2", RequestKind::AddTimedNote},
        KindCase{"action=Add_Note&entrytype=4", RequestKind::AddDaily4},
        KindCase{"action=Add_Note&entrytype=5", RequestKind::AddDaily5},
        KindCase{"action=Edit_Note&entrytype=1", RequestKind::EditAppointment},
        KindCase{"action=Edit_Note&entrytype=3", RequestKind::EditGeneralNote},
        KindCase{"action=Edit_Note&entrytype=2", RequestKind::EditTimedNote},
        KindCase{"action=Edit_Daily&entrytype=4", RequestKind::EditDaily4},
        KindCase{"action=Edit_Daily&entrytype=5", RequestKind::EditDaily5},
        KindCase{"action=Delete_Daily&entrytype=1", RequestKind::DeleteAppointment},
        KindCase{"action=Delete_Note&entrytype=3", RequestKind::DeleteGeneralNote},
        KindCase{"action=Delete_Note&entrytype=2", RequestKind::DeleteTimedNote},
        KindCase{"action=Delete_Note&entrytype=4", RequestKind::DeleteDaily4},
        KindCase{"action=Delete_Note&entrytype=5", RequestKind::DeleteDaily5},
        KindCase{"action=Add_Note&entrytype=65537", RequestKind::AddAppointment},
        KindCase{"action=Add_Note&entrytype=0", RequestKind::None},
        KindCase{"action=Add_Note&entrytype=6", RequestKind::None},
        KindCase{"action=Add_Note&entrytype=x", RequestKind::None},
        KindCase{"action=Edit_Preferences", RequestKind::SavePreferences},
        KindCase{"action=Edit_Preferences&entrytype=1", RequestKind::None},
        KindCase{"action=Add_Note", RequestKind::None},
        KindCase{"action=add_note&entrytype=1", RequestKind::None},
        KindCase{"entrytype=1", RequestKind::None},
        KindCase{"", RequestKind::None}));

}  // namespace
