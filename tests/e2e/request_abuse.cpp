// Requests an attacker sends through the built program: actions from other hosts or
// without the user's own form, other people's clash notes, lists and lengths that make
// one request work for minutes or fill the disk, and input the pages must not pass on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

using namespace writer_e2e;
namespace fs = std::filesystem;

// Times are counted in quarter hours, 96 to a day, so slot 40 is 40 * 15 = 600 minutes after
// midnight, 10:00. Lengths use the same unit: the length 4 that goes with it in most requests is
// one hour.
const When March5At10{2024, 3, 5, 40};

// The refusal tests share one pattern: take Store(), send the request, compare the answer with the
// Location of the expected page, then compare Store() again. Both halves matter, because a refusal
// page alone would not show that nothing was written before the refusal.
class RequestAbuse : public ::testing::Test {
 protected:
  AdminSite site;

  // Users 1 to 3 are the known participants that the requests name by id. Tests that need someone
  // without entries, or with other flags, add users 4 and 5 themselves.
  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
    site.AddUser(3, "Lund, Eva", "eva");
  }

  // Gives an empty string when there is no report file, so comparing with "" covers a site that
  // has never reported a failure.
  std::string ErrorCode() const {
    return site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : "";
  }

  // Every store file of the diary folder (not pages, style sheets, token files or the
  // failure report), with the size and a hash of its bytes.
  std::map<std::string, std::string> Store() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(site.Diary)) {
      const std::string name = entry.path().filename().string();
      // Refused requests may still rewrite pages, and issuing a token changes the token file, so
      // these would differ without any diary data having changed. A leftover .tmp file is not
      // filtered out and shows up as a difference.
      if (!entry.is_regular_file() || name.ends_with(".htm") || name.ends_with(".css") ||
          name.rfind("formtokens.", 0) == 0 || name == "errorcode.txt")
        continue;
      // ReadFile takes a path relative to the site root, while the iterator gives full paths, so
      // the root prefix is cut off first.
      const std::string bytes = site.ReadFile(entry.path().string().substr(site.Root.size()));
      // The hash keeps a failure message short where the bytes would flood it. std::hash need only
      // be stable within one run of the program, which is enough because both snapshots are taken
      // in the same process.
      files[entry.path().string().substr(site.Diary.size())] =
          std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    // The entry counter is kept in the ini file, not in the diary folder. Adding it here makes the
    // comparison fail also when a refused request used up an id without leaving a file.
    files["counter"] = std::to_string(LastEntry(site));
    return files;
  }

  // Posts any form, not just adds, and returns the raw response. Entries in env are extra CGI
  // variables for that one request, such as HTTP_ORIGIN.
  std::string Add(const FormPairs& request, const std::map<std::string, std::string>& env = {}) {
    return site.Post(Query(request), env).Out;
  }
};

TEST_F(RequestAbuse, ActionsFromOtherHostsChangeNothingOwnPagesAndTypedAddressesDo) {
  struct Case {
    std::map<std::string, std::string> Headers;
    bool Refused;
  } cases[] = {
      {{{"HTTP_SEC_FETCH_SITE", "same-site"}}, true},
      {{{"HTTP_SEC_FETCH_SITE", "cross-site"}}, true},
      {{{"HTTP_SEC_FETCH_SITE", "something-else"}}, true},
      {{{"HTTP_HOST", "diary.example"}, {"HTTP_ORIGIN", "http://wiki.example"}}, true},
      {{{"HTTP_HOST", "diary.example"}, {"HTTP_ORIGIN", "null"}}, true},
      {{{"HTTP_SEC_FETCH_SITE", "same-origin"}, {"HTTP_HOST", "diary.example"}, {"HTTP_ORIGIN", "http://diary.example"}},
       false},
      {{{"HTTP_SEC_FETCH_SITE", "none"}}, false},
      {{}, false},
  };
  // The slot moves on by an hour per case, so an accepted appointment cannot clash with an earlier
  // one and end on the conflict page. The cases run at slots 4, 8 and so on up to 32.
  int slot = 0;
  for (const Case& c : cases) {
    const auto before = Store();
    const When when{2024, 3, 5, slot += 4};
    const std::string answer = Add(AppointmentRequest("Add_Appointment", when, 4, "1"), c.Headers);
    if (c.Refused) {
      // Headers.begin() may be read in this branch because every refused case has at least one
      // header. The last accepted case has an empty map, where this would be undefined.
      EXPECT_EQ(answer, Location("/diary/error009.htm")) << c.Headers.begin()->second;
      EXPECT_EQ(Store(), before);
    } else {
      EXPECT_EQ(answer, Location("/diary/1/week.htm"));
    }
  }
  // A delete sent as a link from a sibling host (an <img>) deletes nothing.
  const auto before = Store();
  // This names a real entry, so the refusal is not just a failed lookup: the sixth case is the
  // first one accepted, at slot 6 * 4 = 24, and therefore got entry id 1.
  const std::string remove =
      Query(WithOld(AppointmentRequest("Delete_Appointment", {2024, 3, 5, 24}, 4, "1"), {2024, 3, 5, 24}, 4, 1, "1"));
  EXPECT_EQ(site.Get(remove, {{"HTTP_SEC_FETCH_SITE", "same-site"}}).Out, Location("/diary/error009.htm"));
  EXPECT_EQ(Store(), before);
}

TEST_F(RequestAbuse, AViewFromAnotherSiteLeavesTheFormMethodAlone) {
  // Stores Post as the form method first, so that the later requests for Get have a value to
  // change.
  site.Get("view=Main&userid=1&methodtouse=Post");
  const std::string session = site.ReadFile("diary/1/session.ini");
  for (const char* fetchSite : {"cross-site", "same-site"}) {
    // The view itself is still answered with its page; what must not happen is the side effect of
    // saving the method.
    EXPECT_EQ(site.Get("view=Main&userid=1&methodtouse=Get", {{"HTTP_SEC_FETCH_SITE", fetchSite}}).Out,
              Location("/diary/1/diary2.htm"));
    EXPECT_EQ(site.ReadFile("diary/1/session.ini"), session) << fetchSite;
  }
  site.Get("view=Main&userid=1&methodtouse=Get", {{"HTTP_SEC_FETCH_SITE", "same-origin"}});
  // The counterpart that gives the loop its meaning: the same query from the site's own pages does
  // change session.ini, so the unchanged file above is due to the header.
  EXPECT_NE(site.ReadFile("diary/1/session.ini"), session);
}

TEST_F(RequestAbuse, ActionsNeedATokenIssuedToTheUserAndNotExpired) {
  // Stops the harness from supplying tokens, so that a request carries exactly the formtoken its
  // case gives it, or none.
  site.SendFormTokens(false);
  const FormPairs add = AppointmentRequest("Add_Appointment", March5At10, 4, "1");
  const FormPairs addBy2 = AppointmentRequest("Add_Appointment", March5At10, 4, "2", "0", 2);
  const std::string expired = site.IssueToken("1");
  {  // issued two days ago
    const std::string text = site.ReadFile("diary/1/formtokens.txt");
    const std::string issued = std::to_string(std::time(nullptr) - 2 * 24 * 3600);
    // Ages the token by rewriting its issue time, the number after the 64-digit hash, to 172800
    // seconds ago. This has to happen before the table below issues a further token to user 1, or
    // that one would expire too and its case would end on error013 instead of error012. The space
    // after $1 keeps the digits of the time from being read as part of the group number.
    site.WriteFile("diary/1/formtokens.txt", std::regex_replace(text, std::regex("([0-9a-f]{64}) [0-9]+ "),
                                                                "$1 " + issued + " "));
  }
  // The three pages tell the causes apart: error011 for a missing or empty token, error012 for one
  // that is unknown or was issued to another user, and error013 for the user's own token that is
  // too old.
  struct Case {
    FormPairs Request;
    const char* Page;
  } cases[] = {
      {add, "/diary/error011.htm"},
      {With(add, "formtoken", ""), "/diary/error011.htm"},
      {With(add, "formtoken", "0123456789abcdef0123456789abcdef"), "/diary/error012.htm"},
      {With(add, "formtoken", "<script>"), "/diary/error012.htm"},
      {With(add, "formtoken", site.IssueToken("2")), "/diary/error012.htm"},  // Per's form, Anna's request
      {With(addBy2, "formtoken", site.IssueToken("1")), "/diary/error012.htm"},
      {With(add, "formtoken", expired), "/diary/error013.htm"},
      // Every state change needs one: the daily kinds and the preferences save too.
      {DailyRequest("Add_Daily", 4, March5At10), "/diary/error011.htm"},
      {{{"action", "Edit_Preferences"}, {"userid", "1"}, {"useridlistview", "1"}, {"groupidlistview", "0"},
        {"refreshrate", "30"}},
       "/diary/error011.htm"},
  };
  const auto before = Store();
  for (const Case& c : cases) EXPECT_EQ(Add(c.Request), Location(c.Page)) << Query(c.Request);
  EXPECT_EQ(Store(), before);
  // Checked separately because the admin folder lies outside the diary folder and Store() does not
  // see it. It concerns the Edit_Preferences case.
  EXPECT_FALSE(site.Exists("admin/1.ini"));
  // Store() leaves errorcode.txt out, so this line is what shows that a refused token is not
  // reported as a program failure.
  EXPECT_EQ(ErrorCode(), "");
}

TEST_F(RequestAbuse, EveryChangingFormCarriesATokenThatIsStoredOnlyHashed) {
  const std::string query = "userid=1&year=2024&month=March&day=5&timeslot=40&duration=4&entryid=None&viewold=Week"
                            "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0";
  const RunResult form = site.Get("view=Add_Appointment&" + query);
  ASSERT_EQ(form.Out, Location("/diary/1/appointment.htm"));
  std::smatch token;
  // The match results hold iterators into this string, so it has to stay alive and unchanged for
  // as long as token is used.
  const std::string page = site.ReadFile("diary/1/appointment.htm");
  ASSERT_TRUE(std::regex_search(page, token, std::regex("name=\"formtoken\" value=\"([0-9a-f]{32})\"")));
  // The form carries 32 hex digits while the token file keeps a 64-digit hash, so reading the file
  // does not give a value that a form could send.
  EXPECT_EQ(site.ReadFile("diary/1/formtokens.txt").find(token[1].str()), std::string::npos);
  // From here the token taken from the page is the one that counts; a token added by the harness
  // would let the add succeed without proving anything about the form.
  site.SendFormTokens(false);
  EXPECT_EQ(Add(With(AppointmentRequest("Add_Appointment", March5At10, 4, "1"), "formtoken", token[1].str())),
            Location("/diary/1/week.htm"));
  EXPECT_EQ(LastEntry(site), 1);
  site.SendFormTokens(true);
  site.Get("view=Edit_Preferences&userid=1");
  EXPECT_NE(site.ReadFile("diary/1/preferences.htm").find("name=\"formtoken\" value=\""), std::string::npos);
}

TEST_F(RequestAbuse, AUsedTokenWithOtherContentSaysNothingNewWasSaved) {
  site.SendFormTokens(false);
  const std::string token = site.IssueToken("1");
  const FormPairs first = With(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2"), "formtoken", token);
  ASSERT_EQ(Add(first), Location("/diary/1/week.htm"));
  // Taken after the first save, so the two later sendings are compared with a diary that already
  // holds the appointment, including its counter value.
  const auto saved = Store();
  // Back and Save again: the page the first sending led to, nothing stored twice.
  EXPECT_EQ(Add(first), Location("/diary/1/week.htm"));
  EXPECT_EQ(Store(), saved);
  // Back, another text, Save: not dropped silently.
  EXPECT_EQ(Add(With(first, "entry", "Changed")), Location("/diary/1/alreadysaved.htm"));
  EXPECT_EQ(Store(), saved);
  const std::string page = site.ReadFile("diary/1/alreadysaved.htm");
  EXPECT_NE(page.find("The new content was not saved"), std::string::npos) << page;
  // The page links to the day of the appointment that was saved, 5 March, with the lists of the
  // first sending. The ampersands are expected as &amp; because the address stands inside HTML.
  EXPECT_NE(page.find("/diary/orvo.cgi?view=Day&amp;userid=1&amp;day=5&amp;month=March&amp;year=2024&amp;"
                      "useridlist=1,2&amp;groupidlist=0"),
            std::string::npos)
      << page;
}

TEST_F(RequestAbuse, OnlyTheCallersOwnClashNotesCanBeReplaced) {
  // Per and Eva each get a timed note; Anna names them as notes of her clashing add.
  site.AddUser(4, "Dahl, Ola", "ola");
  // The order of the adds fixes the ids used below: this note becomes entry 1 and the next one
  // entry 2.
  ASSERT_EQ(Add(TimedNoteRequest("Add_Note", March5At10, "2")), Location("/diary/1/week.htm"));
  ASSERT_EQ(Add(TimedNoteRequest("Add_Note", {2024, 3, 6, 40}, "3")), Location("/diary/1/week.htm"));
  const auto before = Store();
  // Sent as user 4, who neither wrote nor holds the two notes and has a free calendar, so a clash
  // cannot be the reason for the refusal. The clashnotes field is a range of ids, first to last,
  // so 1-2 covers both notes.
  const FormPairs replacing = With(AppointmentRequest("Add_Appointment", {2024, 3, 7, 40}, 4, "4", "0", 4),
                                   "clashnotes", "1-2");
  EXPECT_EQ(Add(replacing), Location("/diary/error004.htm"));
  EXPECT_EQ(Store(), before);

  // Anna's own clashing add: its notes go when she saves the appointment at a free time.
  ASSERT_EQ(Add(AppointmentRequest("Add_Appointment", {2024, 3, 8, 40}, 4, "1")), Location("/diary/1/week.htm"));
  // The refused request used no id, so the appointment above is entry 3 and this second one, at
  // the same time, is kept as a note with id 4.
  ASSERT_EQ(Add(AppointmentRequest("Add_Appointment", {2024, 3, 8, 40}, 4, "1")), Location("/diary/1/conflict.htm"));
  EXPECT_TRUE(site.Exists("diary/entry_4.data"));
  // Slot 48 is 12:00, clear of the appointment from 10:00 to 11:00, so this is saved normally and
  // the note range 4-4 is removed with it.
  ASSERT_EQ(Add(With(AppointmentRequest("Add_Appointment", {2024, 3, 8, 48}, 4, "1"), "clashnotes", "4-4")),
            Location("/diary/1/week.htm"));
  EXPECT_FALSE(site.Exists("diary/entry_4.data"));
  // The note's file name carries the time of the clash, slot 40, and not the slot where the
  // appointment finally went.
  EXPECT_FALSE(site.Exists("diary/1/" + NoteName({2024, 3, 8, 40}, 4)));
}

TEST_F(RequestAbuse, ListsAreDeDuplicatedAndCapped) {
  std::string many, repeated;
  // Builds 1,2,3 and so on up to 501, with no comma before the first id. The other list has 1001
  // items but just two different ids, 2 and 3.
  for (int n = 1; n <= 501; ++n) many += (n > 1 ? "," : "") + std::to_string(n);
  for (int n = 0; n < 1000; ++n) repeated += "2,";
  repeated += "3";
  const auto before = Store();
  EXPECT_EQ(site.Get("view=Week&userid=1&year=2024&month=March&day=5&groupidlist=0&useridlist=" + many).Out,
            Location("/diary/error004.htm"));
  EXPECT_EQ(Add(AppointmentRequest("Add_Appointment", March5At10, 4, many)), Location("/diary/error004.htm"));
  EXPECT_EQ(Store(), before);
  // A participant named a thousand times is one participant.
  ASSERT_EQ(Add(AppointmentRequest("Add_Appointment", March5At10, 4, repeated)), Location("/diary/1/week.htm"));
  // The participants file holds 2 and 3 once each, so the repeats are gone before anything is
  // stored and not merely skipped when shown.
  EXPECT_EQ(site.ReadFile("diary/entry_1.data"), EncodeIds({2, 3}));
}

// Posts body to orvo run with at most the given seconds of CPU (setrlimit, as a web
// server may set for its CGI programs): past them the kernel ends it.
RunResult PostWithCpuLimit(const AdminSite& site, const std::string& body, int seconds) {
  // Starts the binary directly instead of through Post, so the CGI variables have to be set here.
  // CONTENT_LENGTH must equal the size of the body, since a CGI program uses it to know how much
  // to read.
  auto env = site.Environment();
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  // prlimit sets the limit on itself and then executes orvo in its place; resource limits survive
  // exec, so the limit applies to orvo.
  return RunProgram("/usr/bin/prlimit", {"--cpu=" + std::to_string(seconds), ORVO_BINARY}, env, body);
}

TEST_F(RequestAbuse, ThirtyThousandRepeatedIdsFinishWithinTwoSecondsOfCpu) {
  if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "prlimit is missing";
  std::string ids;
  // Gives 30000 ids and 29999 commas, a list of 59999 characters. It goes in a POST body, although
  // the requests are views.
  for (int n = 0; n < 30000; ++n) ids += (n > 0 ? ",1" : "1");
  for (const std::string view : {"view=Month", "view=Week", "view=Day", "view=Feed"}) {
    const RunResult result =
        PostWithCpuLimit(site, view + "&userid=1&year=2024&month=March&day=5&groupidlist=0&useridlist=" + ids, 2);
    // A program ended by a signal is expected to report 128 plus the signal number, so a status of
    // 137 would be printed as signal 9.
    EXPECT_EQ(result.Status, 0) << view << " ended by signal " << result.Status - 128;
    // The feed is answered directly, every other view through its page.
    const std::string answered = view == "view=Feed" ? "Content-Type: text/calendar" : "Location: /diary/1/";
    EXPECT_NE(result.Out.find(answered), std::string::npos) << view << ": " << result.Out.substr(0, 200);
  }
}

TEST_F(RequestAbuse, AClashingAddOverMoreThanAMonthIsRefused) {
  ASSERT_EQ(Add(AppointmentRequest("Add_Appointment", March5At10, 4, "1")), Location("/diary/1/week.htm"));
  const auto before = Store();
  // 40 * 96 quarter hours are forty days from midnight on 1 March. They cover the appointment on 5
  // March, so the request clashes and would otherwise be kept as notes.
  EXPECT_EQ(Add(AppointmentRequest("Add_Appointment", {2024, 3, 1, 0}, 40 * 96, "1,2,3")),
            Location("/diary/error014.htm"));
  EXPECT_EQ(Store(), before);
  // A month is still kept as notes.
  EXPECT_EQ(Add(AppointmentRequest("Add_Appointment", {2024, 3, 1, 0}, 31 * 96, "1")),
            Location("/diary/1/conflict.htm"));
  // The first appointment took id 1 and the month of notes took one id per day, 1 + 31 = 32. The
  // refused forty days in between took none.
  EXPECT_EQ(LastEntry(site), 32);
}

TEST_F(RequestAbuse, LengthsAndTimesThatStoreNothingAreRefused) {
  const FormPairs add = AppointmentRequest("Add_Appointment", March5At10, 4, "1");
  // Each request is a valid one with its time or length spoiled. A zero length needs both duration
  // fields set, and ten minutes is less than the one quarter hour that can be stored.
  const FormPairs cases[] = {
      With(With(add, "durationhours", "0"), "durationminutes", "0"),
      With(With(add, "durationhours", "0"), "durationminutes", "10"),
      With(add, "timehours", "-1"),
      With(add, "timeminutes", "75"),
      With(add, "durationhours", "-2"),
      With(add, "durationminutes", "75"),
      With(add, "durationdays", "-1"),
      With(TimedNoteRequest("Add_Note", March5At10, "1"), "timeminutes", "60"),
  };
  const auto before = Store();
  for (const FormPairs& request : cases) EXPECT_EQ(Add(request), Location("/diary/error004.htm")) << Query(request);
  EXPECT_EQ(Store(), before);
}

TEST_F(RequestAbuse, TheCounterRefusesToPassItsLargestValue) {
  // 2147483647 is the largest value of a signed 32-bit integer, so a further id would overflow.
  // The counter is set before the snapshot, which therefore also shows that it stays where it was.
  site.SetIni("ids", "LastEntry", "2147483647");
  const auto before = Store();
  EXPECT_EQ(Add(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2")), Location("/exception.html"));
  EXPECT_EQ(Store(), before);
  EXPECT_NE(ErrorCode().find("largest entry id"), std::string::npos) << ErrorCode();
  // A clashing add that needs three ids where one is left stores none of its notes.
  site.SetIni("ids", "LastEntry", "2147483640");
  ASSERT_EQ(Add(AppointmentRequest("Add_Appointment", March5At10, 4, "1")), Location("/diary/1/week.htm"));
  site.SetIni("ids", "LastEntry", "2147483646");
  const auto beforeNotes = Store();
  EXPECT_EQ(Add(AppointmentRequest("Add_Appointment", {2024, 3, 5, 40}, 3 * 96, "1")), Location("/exception.html"));
  EXPECT_EQ(Store(), beforeNotes);
}

TEST_F(RequestAbuse, MalformedIdentitiesAndEscapesGetAnErrorPageAndKeepTheLastReport) {
  // Stands for an earlier real failure. Bad input from a browser must not overwrite it, or the
  // maintainer would lose the report that matters.
  site.WriteFile("diary/errorcode.txt", "In ORVO.EXE\r\nError: the last real failure\r\n");
  // Ids are judged as written, not by their numeric value: 01 and %2B1, which decodes to +1, would
  // both read as 1 and are still refused. A broken percent escape gets error004, even after a
  // valid start such as 1%zz.
  struct Case {
    const char* Query;
    const char* Page;
  } cases[] = {
      {"view=Main&userid=01", "/diary/error002.htm"},  {"view=Main&userid=%2B1", "/diary/error002.htm"},
      {"view=Main&userid=$1", "/diary/error002.htm"},  {"view=Main&userid=99", "/diary/error002.htm"},
      {"view=Main&userid=-1", "/diary/error002.htm"},  {"view=Main&userid=1%zz", "/diary/error004.htm"},
      {"view=Day&userid=1&useridlist=%g1", "/diary/error004.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(site.Get(c.Query).Out, Location(c.Page)) << c.Query;
  EXPECT_EQ(ErrorCode(), "In ORVO.EXE\r\nError: the last real failure\r\n");
  EXPECT_FALSE(site.Exists("diary/01"));
}

TEST_F(RequestAbuse, AHiddenUsersFeedIsRefused) {
  site.AddUser(5, "Hem, Ida", "ida", false, true);
  // The answer is the same error002 that an unknown id such as 99 gets, so it does not tell that
  // user 5 exists.
  EXPECT_EQ(site.Get("view=Feed&userid=5").Out, Location("/diary/error002.htm"));
  EXPECT_NE(site.Get("view=Feed&userid=1").Out.find("BEGIN:VCALENDAR"), std::string::npos);
}

TEST_F(RequestAbuse, NulAndInvalidUtf8AreShownAsReplacementCharacters) {
  ASSERT_EQ(Add(With(AppointmentRequest("Add_Appointment", March5At10, 4, "1"), "entry", "a%00b%FFc%C3%A9")),
            Location("/diary/1/week.htm"));
  const std::string page = site.ReadFile("diary/1/week.htm");
  // The bytes EF BF BD are U+FFFD in UTF-8: one stands for the NUL and one for the lone FF, while
  // the valid pair C3 A9 passes unchanged. The literal is split because a following b or c would
  // be read as a further digit of the hex escape.
  EXPECT_NE(page.find("a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xC3\xA9"), std::string::npos);
  // The length is given because a plain C string would end at the NUL and the search would be for
  // a single a.
  EXPECT_EQ(page.find(std::string("a\0b", 3)), std::string::npos);
  EXPECT_EQ(page.find("\xFF"), std::string::npos);
}

// A site on a small filesystem of its own, which the test fills.
class FullDisk : public ::testing::Test {
 protected:
  static std::string MountPoint() {
    // The static is filled by the first call, so the filesystem is mounted once per process and
    // shared by later calls. An empty string means that the directory or the mount failed, and
    // SetUp then skips the test.
    static std::string point = [] {
      std::string pattern = (fs::temp_directory_path() / "orvo-fulldisk-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return std::string();
      if (mount("tmpfs", pattern.c_str(), "tmpfs", 0, "size=2m") != 0) {
        rmdir(pattern.c_str());
        return std::string();
      }
      return pattern;
    }();
    return point;
  }

  void SetUp() override {
    // The check for root comes first, so without it no mount is tried. After a skip the site
    // pointer stays null, which TearDown can reset without harm.
    if (geteuid() != 0 || MountPoint().empty()) GTEST_SKIP() << "needs root to mount a small filesystem";
    // TMPDIR points to the small filesystem just while the site is built, which puts the site
    // there. It is removed again so that later temporary files do not land on the disk the test
    // fills.
    setenv("TMPDIR", MountPoint().c_str(), 1);
    site = std::make_unique<AdminSite>();
    unsetenv("TMPDIR");
    site->CopySiteTemplates();
    site->AddUser(1, "Berg, Anna", "anna");
    site->AddUser(2, "Alm, Per", "per");
    site->AddUser(3, "Lund, Eva", "eva");
  }

  void TearDown() override {
    site.reset();
  }

  // Fills the filesystem, then frees about free bytes.
  void Fill(size_t free) {
    // The filler lies in the site root and not in the diary folder, so the before and after
    // listings do not contain it.
    const std::string filler = site->Root + "filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'x');
      while (out.write(block.data(), block.size())) out.flush();
    }
    // Shortening the full file gives the space back. The comparison guards the unsigned
    // subtraction, which would wrap round to a huge size if the filler were smaller than free.
    fs::resize_file(filler, fs::file_size(filler) > free ? fs::file_size(filler) - free : 0);
  }

  void Unfill() { fs::remove(site->Root + "filler"); }

  // Held by pointer because the site may be built only after SetUp has set TMPDIR; a plain member
  // would be built before SetUp runs.
  std::unique_ptr<AdminSite> site;
};

TEST_F(FullDisk, AFailedAddLeavesNothingAndViewsEndOnTheDiskFullPage) {
  ASSERT_EQ(site->Post(Query(AppointmentRequest("Add_Appointment", March5At10, 4, "1,2,3"))).Out,
            Location("/diary/1/week.htm"));
  // Issued while there is still room, since storing a token needs a write. The same token serves
  // every round and the final save, so a failed add must not use it up.
  const std::string token = site->IssueToken("1");
  int failed = 0;
  for (size_t free : {0, 8192, 20000, 40000}) {
    SCOPED_TRACE(free);
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(site->Diary))
      if (entry.is_regular_file() && !entry.path().string().ends_with(".htm"))
        before[entry.path().string()] = site->ReadFile(entry.path().string().substr(site->Root.size()));
    Fill(free);
    // A new year for three participants: year and day files, texts and a participants file.
    const std::string answer = site->Post(
        Query(With(AppointmentRequest("Add_Appointment", {2031, 6, 2, 40}, 4, "1,2,3"), "formtoken", token))).Out;
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(site->Diary))
      if (entry.is_regular_file() && !entry.path().string().ends_with(".htm"))
        after[entry.path().string()] = site->ReadFile(entry.path().string().substr(site->Root.size()));
    if (answer == Location("/diary/1/week.htm")) {
      // The break skips the Unfill at the end of the loop, so the space is given back here for the
      // final save.
      Unfill();
      break;  // enough room this time: the earlier rounds showed the failures
    }
    EXPECT_TRUE(answer == Location("/diskfull.html") || answer == Location("/exception.html")) << answer;
    ++failed;
    for (const auto& [path, bytes] : after) {
      // The token file and the failure report may change during a failed add. Any other file must
      // have been there before with the same bytes, which also catches temporary files left
      // behind.
      if (path.find("formtokens") != std::string::npos || path.ends_with("errorcode.txt")) continue;
      EXPECT_TRUE(before.count(path) && before[path] == bytes) << path << " left or changed";
    }
    for (const auto& [path, bytes] : before) {
      if (path.find("formtokens") == std::string::npos) {
        EXPECT_TRUE(after.count(path)) << path << " lost";
      }
    }
    // Views still answer, on a page that needs no writing when theirs cannot be written.
    if (free == 0) {
      const std::string view = site->Get("view=Week&userid=1&year=2024&month=March&day=5").Out;
      EXPECT_TRUE(view == Location("/diskfull.html") || view == Location("/diary/1/week.htm")) << view;
    }
    Unfill();
  }
  // Guards against a test that proves nothing: if an early round had enough room, the loop would
  // end before the failures were seen.
  EXPECT_GE(failed, 2);
  // With room again the same form is saved.
  EXPECT_EQ(site->Post(Query(With(AppointmentRequest("Add_Appointment", {2031, 6, 2, 40}, 4, "1,2,3"), "formtoken",
                                  token))).Out,
            Location("/diary/1/week.htm"));
}

}  // namespace

namespace {

// A temporary file as a writer killed midway leaves it, last changed minutesAgo.
void LeaveTemporary(const std::string& path, int minutesAgo) {
  std::ofstream(path) << "half";
  // The stream above is a temporary object, closed at the end of its statement. The time has to be
  // set after that, because writing would move it back to now.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

TEST_F(RequestAbuse, CheckReportsOldTemporariesAndRepairRemovesThem) {
  const std::string oldPage = site.Diary + "1/.week.htm.4242.0.abcdefgh.tmp";
  const std::string oldData = site.Diary + ".entry_7.data.4243.1.abcdefgh.tmp";
  const std::string fresh = site.Diary + "2/.year2024.bin.4244.0.abcdefgh.tmp";
  LeaveTemporary(oldPage, 10);
  LeaveTemporary(oldData, 60);
  LeaveTemporary(fresh, 0);  // a writer at work now
  // The arguments are taken by value because the list is extended: {"--repair"} becomes check
  // --repair --ini and the path. The environment holds nothing but PATH, so the ini file has to be
  // named this way.
  const auto check = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "check");
    arguments.insert(arguments.end(), {"--ini", site.Ini});
    return RunProgram(DIARYADMIN_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, "");
  };
  const RunResult found = check({});
  for (const std::string& path : {oldPage, oldData})
    EXPECT_NE(found.Out.find("Found: the temporary file " + path + " was left by a writer that did not finish\n"),
              std::string::npos)
        << found.Out << found.Err;
  EXPECT_EQ(found.Out.find(fresh), std::string::npos) << found.Out;
  // Without --repair the check just reports, so the file must still be there for the second run to
  // remove.
  EXPECT_TRUE(fs::exists(oldPage));
  const RunResult mended = check({"--repair"});
  EXPECT_NE(mended.Out.find("Mended: the temporary file " + oldPage), std::string::npos) << mended.Out << mended.Err;
  EXPECT_FALSE(fs::exists(oldPage));
  EXPECT_FALSE(fs::exists(oldData));
  // A recent temporary file may belong to a writer still at work, and removing it would break that
  // write, so it has to survive the repair.
  EXPECT_TRUE(fs::exists(fresh));
}

}  // namespace
