// The removed-participants test that sends an edit to the delete query page.
#include "orvo/entries/EntryAdd.h"
#include "writer_fixture.h"

namespace {

using namespace writer_test;

class WriterRemoved : public WriterTest {};

TEST_F(WriterRemoved, OldParticipantMissingFromNewLists) {
  struct Case {
    const char* Name;
    const char* UsersOld;
    const char* Users;
    const char* GroupsOld;
    const char* Groups;
    bool Removed;
  };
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
    for (int32_t kind : {KindEditAppointment, KindEditTimedNote, KindEditGeneralNote}) {
      VavData = RequestRecord{};
      VavData.RequestKind = kind;
      if (kind == KindEditAppointment) {
        auto& action = Appointment(kind, MakeDate(2024, 5, 1), 0, 4, c.Users, c.Groups);
        action.UserIdListOld = c.UsersOld;
        action.GroupIdListOld = c.GroupsOld;
      } else if (kind == KindEditTimedNote) {
        auto& action = TimedNote(kind, MakeDate(2024, 5, 1), 0, c.Users);
        action.GroupIdList = c.Groups;
        action.UserIdListOld = c.UsersOld;
        action.GroupIdListOld = c.GroupsOld;
      } else {
        auto& action = DayNote(kind, MakeDate(2024, 5, 1), c.Users, c.Groups);
        action.UserIdListOld = c.UsersOld;
        action.GroupIdListOld = c.GroupsOld;
      }
      EXPECT_EQ(RemovedParticipants(), c.Removed) << "kind " << kind;
    }
  }
}

TEST_F(WriterRemoved, OnlyEditsAsk) {
  for (int32_t kind : {KindAddAppointment, KindDeleteAppointment}) {
    auto& action = Appointment(kind, MakeDate(2024, 5, 1), 0, 4, "4");
    action.UserIdListOld = "3";
    EXPECT_FALSE(RemovedParticipants()) << "kind " << kind;
  }
}

}  // namespace
