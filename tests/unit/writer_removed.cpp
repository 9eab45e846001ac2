// The removed-participants test that sends an edit to the delete query page.
#include "orvo/entries/EntryChanges.h"
#include "writer_fixture.h"

namespace {

using namespace writer_test;

class WriterRemoved : public WriterTest {};

// Runs the same old and new lists through all three record types, since RemovedParticipants must
// answer alike for each of them.
TEST_F(WriterRemoved, OldParticipantMissingFromNewLists) {
  struct Case {
    const char* Name;
    const char* UsersOld;
    const char* Users;
    const char* GroupsOld;
    const char* Groups;
    bool Removed;
  };
  // The two lists are read differently. The old list is walked only up to its first empty item, so
  // in "3,,5" the 5 is not looked at and its absence from "3" is no removal. The new list is
  // searched past empty items, so an old 5 is found in "3,,5". Order does not matter, and an added
  // user is not a removal.
  const Case cases[] = {
      {"same lists", "3,4", "4,3", "-268435455", "-268435455", false},
      {"user taken off", "3,4", "4,5", "", "", true},
      {"user added only", "4", "4,5", "0", "0", false},
      {"group taken off", "4", "4", "-268435455,-268435454", "-268435454", true},
      {"walk of the old list stops at an empty item", "3,,5", "3", "", "", false},
      {"empty new items do not hide a match", "5", "3,,5", "", "", false},
      {"0 and non-numbers name nobody", "0,x", "", "0", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& appointment = Appointment(RequestKind::EditAppointment, Date{2024, 5, 1}, 0, 4, c.Users, c.Groups);
    // Set after the builder has run, because it copies the new lists into the old ones.
    appointment.UserIdListOld = IdList(c.UsersOld);
    appointment.GroupIdListOld = IdList(c.GroupsOld);
    EXPECT_EQ(RemovedParticipants(appointment), c.Removed) << "appointment";
    auto& timedNote = TimedNote(RequestKind::EditTimedNote, Date{2024, 5, 1}, 0, c.Users);
    timedNote.GroupIdList = IdList(c.Groups);
    timedNote.UserIdListOld = IdList(c.UsersOld);
    timedNote.GroupIdListOld = IdList(c.GroupsOld);
    EXPECT_EQ(RemovedParticipants(timedNote), c.Removed) << "timed note";
    auto& dayNote = DayNote(RequestKind::EditGeneralNote, Date{2024, 5, 1}, c.Users, c.Groups);
    dayNote.UserIdListOld = IdList(c.UsersOld);
    dayNote.GroupIdListOld = IdList(c.GroupsOld);
    EXPECT_EQ(RemovedParticipants(dayNote), c.Removed) << "day note";
  }
}

// User 3 is in the old list but not in the new one, which would count as a removal for an edit;
// the request kind alone makes the answer false.
TEST_F(WriterRemoved, OnlyEditsAsk) {
  for (RequestKind kind : {RequestKind::AddAppointment, RequestKind::DeleteAppointment}) {
    auto& action = Appointment(kind, Date{2024, 5, 1}, 0, 4, "4");
    action.UserIdListOld = IdList("3");
    EXPECT_FALSE(RemovedParticipants(action)) << "kind " << static_cast<int32_t>(kind);
  }
}

}  // namespace
