// diaryadmin backup, restore and check on a site in use: orvo adds entries between
// the commands, and the monitor it starts holds the write lock they take.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "admin/AdminFiles.h"
#include "support/FormPairs.h"
#include "support/Harness.h"
#include "writer_requests.h"

namespace fs = std::filesystem;

namespace {

// 6 May 2024, 10:00: day index 126, slot 126 * 96 + 40.
const writer_e2e::When FirstWhen{2024, 5, 6, 40};
// One day after FirstWhen, same time: slot 127 * 96 + 40 = 12232, so the two appointments never
// share a slot.
const writer_e2e::When SecondWhen{2024, 5, 7, 40};
// Year, slot and entry id of the first appointment. The same name is used in the folder of each
// participant, so diary/1 and diary/2 both hold a file called this.
const std::string FirstText = "2024_12136_1.appt";

// Gives each test a fresh site in a temporary folder, made by the real diaryadmin and with three
// users. The tests then drive the built programs and judge them by exit status, output and the
// files they leave.
class Maintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    MustRun({"init", "--site", Site, "--site-files", SITE_SOURCE_DIR, "--monitor-program", DIARYMON_BINARY});
    // The order matters: ids are handed out in turn, so anna is 1, per is 2 and eva is 3. The
    // tests rely on these numbers in paths such as diary/1/, in EncodeIds and in expected
    // messages.
    for (const auto& [logon, name] : {std::pair{"anna", "Berg, Anna"}, std::pair{"per", "Alm, Per"},
                                      std::pair{"eva", "Ek, Eva"}})
      MustRun({"user", "add", "--logon", logon, "--name", name, "--no-password"});
  }

  // Takes the arguments by value because it appends to them. The list must not be empty, since its
  // first word decides whether the settings file is named.
  RunResult Run(std::vector<std::string> arguments) {
    // init creates the settings file from --site, so it is not told of one; the other commands
    // must be pointed at this test's site.
    if (arguments[0] != "init") {
      arguments.push_back("--ini");
      arguments.push_back(Ini);
    }
    return RunProgram(DIARYADMIN_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, "");
  }
  // For steps a test builds on. It returns void because gtest's ASSERT macros need that; use Run
  // where the status or output matters.
  void MustRun(const std::vector<std::string>& arguments) {
    const RunResult r = Run(arguments);
    ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
  }
  // Anna adds an appointment with Per, as the browser posts it.
  void AddAppointment(const writer_e2e::When& when) {
    // The form token is issued in the diary folder for id 1, which is anna, the same user as
    // REMOTE_USER below. Participants "1,2" give both anna and per a copy of the entry.
    const std::string body = Query(With(writer_e2e::AppointmentRequest("Add_Appointment", when, 4, "1,2"), "formtoken",
                                        IssueFormTokenIn(Diary, "1")));
    // orvo is run as a web server would run a CGI program: no arguments, the request in the
    // environment and the form on standard input. CONTENT_LENGTH is taken from the finished body,
    // token included, so the two agree.
    const RunResult r = AsPageAnswer(RunProgram(ORVO_BINARY, {},
                                    {{"ORVO_INI", Ini}, {"REQUEST_METHOD", "POST"}, {"GATEWAY_INTERFACE", "CGI/1.1"},
                                     {"REMOTE_USER", "anna"}, {"CONTENT_LENGTH", std::to_string(body.size())}},
                                    body));
    // A redirect to anna's week page is the sign of success.
    ASSERT_EQ(r.Out, Location("/diary/1/week.htm")) << r.Err;
  }
  std::string Read(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
  }
  // Maps each path to its bytes, so that comparing two snapshots shows files added, removed or
  // changed. The counter is left out because a forced restore keeps it at the higher value; lock
  // files and settings are left out too. Modes, owners and empty folders are not compared.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Site))
      if (entry.is_regular_file() && entry.path().extension() != ".lock" && entry.path() != Ini &&
          entry.path() != Counter)
        files[entry.path().string()] = Read(entry.path().string());
    return files;
  }

  AdminSite scratch;  // only its temporary folder is used
  // Members are initialized in the order they are declared, so scratch must stay above Site, and
  // Site above the paths built from it. Folder paths end in a slash because names are appended to
  // them directly.
  std::string Site = scratch.Root + "s/";
  std::string Ini = Site + "orvo.ini";
  std::string Admin = Site + "admin/";
  std::string Counter = Site + "admin/counter.ini";
  std::string Diary = Site + "diary/";
  // Lies beside the site, not in it, so writing the archive does not alter a Snapshot.
  std::string Backup = scratch.Root + "site.tar.gz";
};

TEST_F(Maintenance, BackupAndRestoreOnASiteInUse) {
  // Read before the first request, to show below that adding an entry leaves this file alone.
  const std::string settings = Read(Ini);
  AddAppointment(FirstWhen);
  // orvo counts in the counter file; the settings stay as init wrote them.
  EXPECT_EQ(Read(Counter), "[ids]\nLastEntry=1\n");
  EXPECT_EQ(Read(Ini), settings);
  const auto atBackup = Snapshot();
  const RunResult backup = Run({"backup", "--to", Backup});
  ASSERT_EQ(backup.Status, 0) << backup.Err;
  EXPECT_NE(backup.Out.find("(entry counter 1)"), std::string::npos) << backup.Out;
  struct stat info{};
  ASSERT_EQ(stat(Backup.c_str(), &info), 0);
  // The archive holds the password file, so nobody but its owner may read it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The system's tar reads it, with the parts of the site under their own names.
  const RunResult listing = RunProgram("/bin/tar", {"-tzf", Backup}, {{"PATH", "/usr/bin:/bin"}}, "");
  ASSERT_EQ(listing.Status, 0) << listing.Err;
  // The newline after each name pins its end in tar's listing. The year file in diary/2 shows that
  // per's copy is in the backup as well as anna's.
  for (const std::string& name : std::vector<std::string>{"orvo.ini\n", "htpasswd\n", "admin/users.data\n", "diary/1/" + FirstText + "\n",
                                 "diary/entry_1.data\n", "diary/2/year2024.bin\n"})
    EXPECT_NE(listing.Out.find(name), std::string::npos) << name << " not in\n" << listing.Out;
  EXPECT_EQ(listing.Out.find("diaryadmin.lock"), std::string::npos);

  // This entry takes id 2 while the backup stops at 1. Restoring would now lose an entry, which is
  // what the refusal below is about.
  AddAppointment(SecondWhen);
  // Taken after the second appointment, so it proves that the refused restore kept the newer
  // entry.
  const auto beforeRefusal = Snapshot();
  const RunResult refused = Run({"restore", "--from", Backup});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("entry ids up to 2, the backup only up to 1"), std::string::npos) << refused.Err;
  EXPECT_EQ(Snapshot(), beforeRefusal);

  const RunResult forced = Run({"restore", "--from", Backup, "--force"});
  ASSERT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_EQ(Snapshot(), atBackup);
  // Entry 2 is gone, but its id is never handed out again.
  EXPECT_FALSE(fs::exists(Diary + "entry_2.data"));
  EXPECT_NE(Read(Counter).find("LastEntry=2\n"), std::string::npos) << Read(Counter);

  // The counter is now 2 while the highest entry in use is 1. That gap is sound: check objects to
  // a counter below an id in use, not to one above it.
  const RunResult check = Run({"check"});
  EXPECT_EQ(check.Status, 0) << check.Out;
  EXPECT_NE(check.Out.find("No inconsistencies found."), std::string::npos) << check.Out;
  EXPECT_NE(check.Out.find("  diary folder    " + Diary + "\n"), std::string::npos) << check.Out;
  EXPECT_NE(check.Out.find("  entry counter   2\n"), std::string::npos) << check.Out;

  // The site serves on: the next entry gets id 3.
  AddAppointment(SecondWhen);
  EXPECT_TRUE(fs::exists(Diary + "entry_3.data"));
}

// --force lets a restore drop newer entries, but it does not make an unusable archive acceptable:
// both cases pass it and must still fail with the site unchanged.
TEST_F(Maintenance, RestoreRefusesWhatIsNoBackup) {
  // Empty bytes mark the case whose archive is made by tar in the loop; other bytes are written to
  // the backup path as they stand.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not gzip", "just text"},
      {"tar without orvo.ini", ""},
  };
  for (const auto& [label, bytes] : cases) {
    if (bytes.empty()) {
      // A well-formed gzip tar of a real site file, so the refusal comes from what the archive
      // lacks and not from its format.
      ASSERT_EQ(RunProgram("/bin/tar", {"-czf", Backup, "-C", Site, "htpasswd"}, {{"PATH", "/usr/bin:/bin"}}, "").Status, 0);
    } else {
      ReplaceFile(Backup, bytes, 0600);
    }
    const auto before = Snapshot();
    const RunResult r = Run({"restore", "--from", Backup, "--force"});
    EXPECT_EQ(r.Status, 1) << label;
    EXPECT_FALSE(r.Err.empty()) << label;
    EXPECT_EQ(Snapshot(), before) << label;
  }
}

// One kind of damage to a sound site: Do causes it, Finding is the text check prints after "Found:
// " and, once repaired, after "Mended: ", and VerifyRepair looks at the files themselves.
struct Damage {
  const char* Name;
  std::function<void(const std::string& site)> Do;
  std::string Finding;
  std::function<void(const std::string& site)> VerifyRepair;
};

// A free function, because the lambdas in the table below capture nothing and so cannot call the
// fixture's Read.
std::string ReadSiteFile(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

TEST_F(Maintenance, CheckFindsAndRepairMendsEachInconsistency) {
  AddAppointment(FirstWhen);
  // The sound state, with entry 1 in place, that the loop returns to after each case.
  const std::string intact = scratch.Root + "intact.tar.gz";
  MustRun({"backup", "--to", intact});
  // Where two records disagree, repair drops the half that stands alone: a mark without text is
  // cleared, a text without mark is deleted, and a participant without a copy is struck off the
  // entry's list. A counter that is too low is raised to the highest id in use.
  const std::vector<Damage> cases = {
      {"mark without text", [](const std::string& s) { fs::remove(s + "diary/1/" + FirstText); },
       "participant 1: an appointment mark without its text at year 2024 slot 12136",
       [](const std::string& s) { EXPECT_EQ(ReadSiteFile(s + "diary/1/year2024.bin"), std::string(17568, '\0')); }},
      {"text without mark", [](const std::string& s) { fs::remove(s + "diary/2/year2024.bin"); },
       "participant 2: " + FirstText + " has no mark in its year file",
       [](const std::string& s) { EXPECT_FALSE(fs::exists(s + "diary/2/" + FirstText)); }},
      {"participant without copy",
       [](const std::string& s) { ReplaceFile(s + "diary/entry_1.data", EncodeIds({1, 2, 3}), 0644); },
       "entry_1.data names 3, who holds no copy of entry 1",
       [](const std::string& s) { EXPECT_EQ(ReadSiteFile(s + "diary/entry_1.data"), EncodeIds({1, 2})); }},
      {"counter below id in use",
       [](const std::string& s) {
         std::string ini = ReadSiteFile(s + "admin/counter.ini");
         // Swaps the 11 characters of "LastEntry=1" for a value below entry 1. The search must
         // succeed, which holds because one appointment has been added and each restore leaves the
         // counter at 1.
         ReplaceFile(s + "admin/counter.ini", ini.replace(ini.find("LastEntry=1"), 11, "LastEntry=0"), 0644);
       },
       "the entry counter 0 is below entry id 1, which is in use",
       [](const std::string& s) { EXPECT_NE(ReadSiteFile(s + "admin/counter.ini").find("LastEntry=1\n"), std::string::npos); }},
      {"password file open to all", [](const std::string& s) { chmod((s + "htpasswd").c_str(), 0644); },
       "the password file " + Site + "htpasswd may be read by every local user",
       [](const std::string& s) {
         struct stat info{};
         stat((s + "htpasswd").c_str(), &info);
         // The damage let everyone read the file; after the repair the owner may write, the group
         // may read and others have no access.
         EXPECT_EQ(info.st_mode & 0777, 0640u);
       }},
  };
  // Each case runs the same course: damage, a check that reports and fails, a repair that
  // succeeds, a look at the files, and a second check that finds nothing more. Repairs can delete
  // parts of the entry, so the restore at the end is needed before the next case.
  for (const Damage& damage : cases) {
    damage.Do(Site);
    const RunResult found = Run({"check"});
    EXPECT_EQ(found.Status, 1) << damage.Name;
    EXPECT_NE(found.Out.find("Found: " + damage.Finding + "\n"), std::string::npos) << damage.Name << "\n" << found.Out;
    const RunResult mended = Run({"check", "--repair"});
    EXPECT_EQ(mended.Status, 0) << damage.Name << "\n" << mended.Out;
    EXPECT_NE(mended.Out.find("Mended: " + damage.Finding + "\n"), std::string::npos) << damage.Name << "\n" << mended.Out;
    damage.VerifyRepair(Site);
    EXPECT_EQ(Run({"check"}).Status, 0) << damage.Name;
    // The entry whole again for the next case.
    MustRun({"restore", "--from", intact, "--force"});
  }
}

TEST_F(Maintenance, CheckReportsWhatTheWebServerMustNotServe) {
  // The first argument is the target: a page name in the served folder now leads to the user list
  // in the admin folder.
  fs::create_symlink(Admin + "users.data", Diary + "users.htm");
  const RunResult r = Run({"check", "--repair"});
  // Status 1 despite --repair: the link is reported but left for a person, unlike the damage in
  // the previous test, where repair ends with 0.
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("Found: " + Diary + "users.htm is a link in a folder the web server serves\n"), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("inconsistencies need a person to decide"), std::string::npos) << r.Out;
}

TEST_F(Maintenance, CheckReportsAdminFilesInsideTheDiaryFolder) {
  // A second site next to the fixture's, with the admin folder inside the diary folder. init
  // accepts this layout; check is what reports it.
  const std::string other = scratch.Root + "o/";
  const RunResult init = RunProgram(DIARYADMIN_BINARY,
                                     {"init", "--diary", other + "diary", "--admin", other + "diary/admin", "--ini",
                                      other + "diary/admin/orvo.ini", "--passwd", other + "htpasswd",
                                      "--site-files", SITE_SOURCE_DIR, "--monitor-program", DIARYMON_BINARY},
                                     {{"PATH", "/usr/bin:/bin"}}, "");
  ASSERT_EQ(init.Status, 0) << init.Err;
  // Calls the program directly because Run would append the fixture's own settings file.
  const RunResult r = RunProgram(DIARYADMIN_BINARY, {"check", "--ini", other + "diary/admin/orvo.ini"},
                                  {{"PATH", "/usr/bin:/bin"}}, "");
  EXPECT_EQ(r.Status, 1);
  for (const std::string& finding : std::vector<std::string>{"Found: the admin folder " + other + "diary/admin/ lies in " + other + "diary/",
                                    "Found: orvo.ini " + other + "diary/admin/orvo.ini lies in " + other + "diary/"})
    EXPECT_NE(r.Out.find(finding), std::string::npos) << finding << "\n" << r.Out;
}

// Groups by name on the command line, and names the tool refuses.
TEST_F(Maintenance, GroupsByNameAndNamesThatClash) {
  MustRun({"group", "add", "--name", "Team North"});
  MustRun({"member", "add", "--user", "per", "--group", "team north"});
  // The group was made as "Team North" and named here as "team north", so lookup ignores case. Per
  // has id 2, hence 2.data, and the file holds the group's negative id.
  EXPECT_EQ(Read(Admin + "2.data"), EncodeIds({-268435455}));
  MustRun({"group", "mark", "--id", "Team North"});
  // The reply says what really happened.
  const std::vector<std::pair<std::vector<std::string>, std::string>> replies = {
      {{"member", "add", "--user", "per", "--group", "Team North"},
       "Membership file of 2 already lists -268435455: nothing changed\n"},
      {{"member", "remove", "--user", "eva", "--group", "Team North"},
       "Membership file of 3 does not list -268435455: nothing changed\n"},
      {{"group", "rename", "--id", "Team North", "--name", "Team West"},
       "Renamed group -268435455 from \"Team North\" to \"Team West\"\n"},
  };
  // A request that changes nothing still exits with 0; just the wording tells it from one that did
  // something.
  for (const auto& [arguments, reply] : replies) {
    const RunResult r = Run(arguments);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find(reply), std::string::npos) << r.Out;
  }
  // Takes the name back, since the first refusal below needs "Team North" to be in use.
  MustRun({"group", "rename", "--id", "Team West", "--name", "Team North"});
  // Clashes are found regardless of case, for users as for groups, and on renaming as on adding.
  // The fourth name hides a zero width space between its words.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"group", "add", "--name", "TEAM NORTH"}, "is already called \"Team North\""},
      {{"user", "add", "--logon", "anna2", "--name", "berg, anna", "--no-password"}, "is already called \"Berg, Anna\""},
      {{"user", "rename", "--logon", "per", "--name", "Ek, Eva"}, "is already called \"Ek, Eva\""},
      {{"group", "add", "--name", "Team\xE2\x80\x8BSouth"}, "shows nothing"},
      {{"member", "add", "--user", "per", "--group", "Team East"}, "There is no group \"Team East\""},
  };
  for (const auto& [arguments, message] : refused) {
    // Taken anew for each case, so a refused command is shown to have written nothing to the files
    // compared.
    const auto before = Snapshot();
    const RunResult r = Run(arguments);
    EXPECT_EQ(r.Status, 1) << message;
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(), before) << message;
  }
}

TEST_F(Maintenance, ListAsJson) {
  // The quotes in the name test the escaping in the JSON output.
  MustRun({"group", "add", "--name", "Team \"North\""});
  // Here the group is given by id; a leading minus must not be taken for an option.
  MustRun({"member", "add", "--user", "per", "--group", "-268435455"});
  MustRun({"user", "remove", "--logon", "eva"});
  // The membership shows from both sides: per lists the group and the group lists 2. Eva has been
  // removed and is missing here. The whole text is compared, so field order and line breaks count
  // too.
  const std::string shown =
      "{\"users\":[\n"
      "  {\"id\":1,\"logon\":\"anna\",\"name\":\"Berg, Anna\",\"hidden\":false,\"marked\":false,\"removed\":false,"
      "\"password\":false,\"related\":[]},\n"
      "  {\"id\":2,\"logon\":\"per\",\"name\":\"Alm, Per\",\"hidden\":false,\"marked\":false,\"removed\":false,"
      "\"password\":false,\"related\":[-268435455]}],\n"
      "\"groups\":[\n"
      "  {\"id\":-268435455,\"name\":\"Team \\\"North\\\"\",\"hidden\":false,\"marked\":false,\"removed\":false,"
      "\"related\":[2]}]}\n";
  const RunResult r = Run({"list", "--json"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, shown);
  // With --all, the removed user appears again under her old id 3, flagged both hidden and
  // removed.
  const RunResult all = Run({"list", "--json", "--all"});
  EXPECT_NE(all.Out.find("{\"id\":3,\"logon\":\"eva\",\"name\":\"Ek, Eva\",\"hidden\":true,\"marked\":false,"
                         "\"removed\":true,\"password\":false,\"related\":[]}"),
            std::string::npos)
      << all.Out;
}

}  // namespace
