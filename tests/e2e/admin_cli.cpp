// diaryadmin run as a program: sites, users, groups, memberships, and orvo
// serving the result.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "Harness.h"
#include "admin/AdminFiles.h"
#include "admin/Passwords.h"

namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture object for each test, so no test sees another's site. The members
// initialise in the order they stand, and the paths build on one another: scratch has to come
// before Site, and Site before Ini, Admin, Diary and Passwd. They are plain texts; the site itself
// exists once a test has run init.
class AdminCli : public ::testing::Test {
 protected:
  AdminSite scratch;  // only its temporary folder is used
  std::string Site = scratch.Root + "s/";
  std::string Ini = Site + "orvo.ini";
  std::string Admin = Site + "admin/";
  std::string Diary = Site + "diary/";
  std::string Passwd = Site + "htpasswd";

  // Adds "--ini" with the test's own configuration to each command but init, which makes that
  // file: Run({"list"}) runs "list --ini <Ini>". The empty() test has to come first, since
  // arguments[0] does not exist in an empty list.
  RunResult Run(std::vector<std::string> arguments, const std::string& input = "") {
    if (arguments.empty() || arguments[0] != "init") {
      arguments.push_back("--ini");
      arguments.push_back(Ini);
    }
    return RunProgram(DIARYADMIN_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, input);
  }
  // For steps a test builds on. The ASSERT returns from this helper alone, so after a failure the
  // calling test is marked failed but still runs on to its next line.
  void MustRun(const std::vector<std::string>& arguments, const std::string& input = "") {
    const RunResult r = Run(arguments, input);
    ASSERT_EQ(r.Status, 0) << r.Err;
  }
  void Init() {
    MustRun({"init", "--site", Site, "--site-files", SITE_SOURCE_DIR, "--monitor-program", DIARYMON_BINARY});
  }
  // The password goes in by standard input, ended by a newline. Ids are given out in the order of
  // adding, starting at 1, and the tests rely on it: the first user added owns the folder diary/1,
  // the second diary/2.
  void AddUser(const std::string& logon, const std::string& name, const std::string& password) {
    MustRun({"user", "add", "--logon", logon, "--name", name, "--password-stdin"}, password + "\n");
  }
  // A nullopt from ReadWholeFile becomes an empty text, so where it matters that a file is there
  // at all, test with fs::exists too.
  std::string Read(const std::string& path) { return ReadWholeFile(path).value_or(""); }
  RunResult Orvo(const std::string& query, const std::string& remoteUser) {
    // Orvo is run as a web server runs a CGI program: the request travels in environment
    // variables, and the site is chosen by ORVO_INI instead of an option.
    std::map<std::string, std::string> env = {{"ORVO_INI", Ini}, {"REQUEST_METHOD", "GET"},
                                              {"QUERY_STRING", query}, {"GATEWAY_INTERFACE", "CGI/1.1"}};
    // Without a login the variable is left out altogether, not set to an empty name.
    if (!remoteUser.empty()) env["REMOTE_USER"] = remoteUser;
    return AsPageAnswer(RunProgram(ORVO_BINARY, {}, env, ""));
  }
  // Every file under the site with its bytes, to show that a refusal changed nothing.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    // The link test has to come first: is_regular_file and is_directory look through a link at its
    // target, so a planted link would otherwise be recorded as the file behind it. Folders get a
    // "/" and an empty value, so that an added or lost empty folder shows too. The lock file is
    // left out because running the tool may itself create it. File modes and times are not
    // compared.
    for (const auto& entry : fs::recursive_directory_iterator(Site))
      if (entry.is_symlink())
        files[entry.path().string()] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file() && entry.path().filename() != "diaryadmin.lock")
        files[entry.path().string()] = Read(entry.path().string());
      else if (entry.is_directory())
        files[entry.path().string() + "/"] = "";
    return files;
  }
};

}  // namespace

TEST_F(AdminCli, InitMakesASiteOrvoServes) {
  Init();
  EXPECT_TRUE(fs::is_directory(Admin));
  EXPECT_TRUE(fs::exists(Diary + "diary2.htm"));
  EXPECT_TRUE(fs::exists(Diary + "error002.htm"));
  EXPECT_TRUE(fs::exists(Site + "root/exception.html"));
  EXPECT_TRUE(fs::exists(Site + "root/index.html"));
  const std::string ini = Read(Ini);
  // The list needs one element type for the loop to deduce, hence std::string around the plain
  // literals. Searching with the newline added pins the end of each value: a longer path that
  // merely begins like the expected one does not match.
  for (const std::string& line : {"Admin=" + Admin, "Orvo=" + Diary, std::string("Type=WebSite"),
                                  "Socket=" + Admin + "diarymon.sock", std::string("RequireLogin=1"),
                                  "PasswordFile=" + Passwd})
    EXPECT_NE(ini.find(line + "\n"), std::string::npos) << line << " missing in\n" << ini;
  EXPECT_EQ(ini.find("LastEntry"), std::string::npos);
  struct stat info{};
  ASSERT_EQ(stat(Passwd.c_str(), &info), 0);
  // The mask keeps the group's and the others' bits, and the result has to be exactly "group may
  // read". Mode 0640 gives 0040 and passes; 0644 gives 0044 and fails, and so does 0600, with
  // which a server reading through its group would be locked out.
  EXPECT_EQ(info.st_mode & 0077, 0040u) << "the password file is open to others";

  AddUser("alice", "Smith, Alice", "alice-secret");
  const RunResult main = Orvo("view=Main", "alice");
  // The answer is a redirect, not a page: orvo writes the page into the user's own folder, 1 for
  // the first user, and sends the browser there. The page is therefore read back from disk below.
  EXPECT_EQ(main.Out, Location("/diary/1/diary2.htm"));
  const std::string page = Read(Site + main.PageFile);
  EXPECT_NE(page.find("/diary/orvo.cgi?view=Day&amp;userid=1&amp;year=Current&amp;month=Current&amp;day=Current"),
            std::string::npos);
  // Template placeholders are written between "***" marks, so a mark left in the page means one
  // was not filled in.
  EXPECT_EQ(page.find("***"), std::string::npos);
  EXPECT_EQ(Orvo("view=Main", "mallory").Out, Location("/diary/error002.htm"));
  // RequireLogin: without the web server's login nobody is anybody.
  EXPECT_EQ(Orvo("view=Main&userid=1", "").Out, Location("/diary/error002.htm"));
}

TEST_F(AdminCli, InitRefusesAnExistingSiteAndUnknownServerTypes) {
  Init();
  const auto before = Snapshot();
  const RunResult again = Run({"init", "--site", Site});
  // Status 1 means that the command line was well formed but the request was refused; status 2,
  // expected further down, means that the command line itself was wrong.
  EXPECT_EQ(again.Status, 1);
  EXPECT_NE(again.Err.find("exists already"), std::string::npos) << again.Err;
  EXPECT_EQ(Snapshot(), before);

  const RunResult type = Run({"init", "--site", scratch.Root + "t/", "--server-type", "iis"});
  EXPECT_EQ(type.Status, 2);
  EXPECT_FALSE(fs::exists(scratch.Root + "t/orvo.ini"));
  // Without "--site" or the separate paths there is no place to make a site in, which counts as a
  // usage error.
  EXPECT_EQ(Run({"init"}).Status, 2);
}

TEST_F(AdminCli, PasswordsAreStoredOnlyAsSaltedHashes) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  const std::string file = Read(Passwd);
  // rfind with position 0 can match at the very start only, so this reads "begins with". "$6$" is
  // the crypt mark of a salted SHA-512 hash.
  ASSERT_EQ(file.rfind("alice:$6$", 0), 0u) << file;
  EXPECT_EQ(file.find("alice-secret"), std::string::npos);
  // Cuts the hash out of the file's single line: "alice:" is 6 characters, and the newline at the
  // end makes 7 to leave out. A line of 20 bytes yields the 13 bytes from offset 6 to 18. With a
  // second user in the file this arithmetic would no longer hold.
  EXPECT_TRUE(CheckPassword("alice-secret", file.substr(6, file.size() - 7)));

  MustRun({"user", "passwd", "--logon", "alice", "--password-stdin"}, "another-secret\n");
  const std::string changed = Read(Passwd);
  EXPECT_TRUE(CheckPassword("another-secret", changed.substr(6, changed.size() - 7)));
  // One newline means one line: the new password replaced the old entry and was not added below
  // it.
  EXPECT_EQ(std::count(changed.begin(), changed.end(), '\n'), 1);

  const RunResult generated = Run({"user", "passwd", "--id", "1", "--generate-password"});
  ASSERT_EQ(generated.Status, 0) << generated.Err;
  // The tool prints a generated password after ": ", so the text starts two characters past the
  // colon and is taken as 14 characters long. The check below then proves that the password shown
  // is the one stored.
  const std::string shown = generated.Out.substr(generated.Out.find(": ") + 2, 14);
  const std::string third = Read(Passwd);
  EXPECT_TRUE(CheckPassword(shown, third.substr(6, third.size() - 7))) << generated.Out;

  // A password on the command line is not even an option.
  EXPECT_EQ(Run({"user", "passwd", "--logon", "alice", "--password", "x"}).Status, 2);
  // Without a terminal and without --password-stdin there is nobody to ask.
  const RunResult noTerminal = Run({"user", "add", "--logon", "bob", "--name", "Brown, Bob"});
  // Leaving out "--password-stdin" is no usage error, since on a terminal the tool would ask.
  // Hence status 1, with a message that names the option to use instead.
  EXPECT_EQ(noTerminal.Status, 1);
  EXPECT_NE(noTerminal.Err.find("--password-stdin"), std::string::npos) << noTerminal.Err;
}

namespace {

// Runs diaryadmin on a new terminal of its own, answering each prompt in turn with
// its line; answers what the terminal showed and the exit status.
std::pair<std::string, int> RunOnTerminal(const std::vector<std::string>& arguments,
                                          const std::vector<std::pair<std::string, std::string>>& answers) {
  // argv holds pointers into these strings, so the list has to be complete before the first
  // pointer is taken: a later insertion could move the strings and leave the pointers dangling.
  // execv needs the closing null pointer to find the end.
  std::vector<std::string> argText{DIARYADMIN_BINARY};
  argText.insert(argText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  int terminal = -1;
  // forkpty gives the child a new terminal as its standard input, output and error, and the parent
  // the other end of it. That makes the tool ask for a password as it would ask a person.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return {"forkpty failed", -1};
  if (pid == 0) {
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit leaves without running the exit handlers and flushing
    // the buffers that the child inherited from the test program; 127 then arrives as the exit
    // status.
    _exit(127);
  }
  std::string shown;
  // next is the place in shown just after the last prompt answered, so one prompt cannot be
  // matched twice; answered counts the answers sent. The search runs over all text collected so
  // far, because a prompt may arrive split over two reads.
  size_t next = 0, answered = 0;
  for (;;) {
    pollfd p{terminal, POLLIN, 0};
    // The limit is 20 seconds of silence, not 20 seconds for the whole run: each piece of output
    // starts it anew. A timeout and a failed poll both end the conversation.
    if (poll(&p, 1, 20000) <= 0) break;
    char buffer[512];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program has gone
    shown.append(buffer, static_cast<size_t>(got));
    // An answer is sent only once its prompt has appeared. Sent sooner, it could reach the
    // terminal while echo is still on and show up in the text that the caller searches for the
    // password.
    while (answered < answers.size() && shown.find(answers[answered].first, next) != std::string::npos) {
      next = shown.find(answers[answered].first, next) + answers[answered].first.size();
      const std::string line = answers[answered++].second + "\n";
      if (write(terminal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
  }
  // Closing comes before waiting: it hangs up the terminal, which normally ends a program still
  // sitting at a prompt after a timeout. The other way round, waitpid could block on it for good.
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 stands for a program ended by a signal, which has no exit status of its own.
  return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST_F(AdminCli, ThePasswordAskedOnTheTerminalIsNeitherShownNorStoredWhenTheTwoDiffer) {
  if (access("/dev/ptmx", R_OK | W_OK) != 0) GTEST_SKIP() << "this machine makes no terminals";
  Init();
  // RunOnTerminal does not go through Run, so "--ini" has to be given here by hand.
  const auto [shown, status] =
      RunOnTerminal({"user", "add", "--logon", "carol", "--name", "Cole, Carol", "--ini", Ini},
                    {{"New password for carol: ", "carol-typed-1"}, {"Repeat the password: ", "carol-typed-1"}});
  ASSERT_EQ(status, 0) << shown;
  // Looks for the part that all the typed passwords share, so an echo of either the first or the
  // repeated entry is found.
  EXPECT_EQ(shown.find("carol-typed"), std::string::npos) << "echoed: " << shown;
  const std::string file = Read(Passwd);
  ASSERT_EQ(file.rfind("carol:$6$", 0), 0u) << file;
  EXPECT_TRUE(CheckPassword("carol-typed-1", file.substr(6, file.size() - 7)));

  const auto [differ, refused] =
      RunOnTerminal({"user", "passwd", "--logon", "carol", "--ini", Ini},
                    {{"New password for carol: ", "carol-typed-2"}, {"Repeat the password: ", "carol-typed-3"}});
  EXPECT_EQ(refused, 1) << differ;
  EXPECT_NE(differ.find("The two passwords differ"), std::string::npos) << differ;
  // The whole file is compared, so the refused change left the earlier hash in place byte for
  // byte.
  EXPECT_EQ(Read(Passwd), file);
}

TEST_F(AdminCli, BadInputIsRefusedAndChangesNothing) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  // The first group gets the id -268435455 and the next would get -268435454, which is why the
  // latter serves below as a group that does not exist.
  MustRun({"group", "add", "--name", "Sales"});
  const auto before = Snapshot();
  // Each case is to fail for one reason: a logon taken already but for its case, a forbidden
  // character, a text too long, a password too short or missing, an id of the wrong kind or of
  // nobody, or a user named twice. Status 1 is a value refused, 2 a command line refused. When
  // adding a case, keep the rest of it valid, or it may be refused for something else.
  struct Case {
    std::vector<std::string> Arguments;
    std::string Input;
    int Status;
  } cases[] = {
      {{"user", "add", "--logon", "ALICE", "--name", "Other, Al", "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", "bo b", "--name", "Brown, Bob", "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", "bob:x", "--name", "Brown, Bob", "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", std::string(53, 'b'), "--name", "Brown, Bob", "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", "bob", "--name", "", "--password-stdin"}, "password1\n", 2},
      {{"user", "add", "--logon", "bob", "--name", std::string(51, 'n'), "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", "bob", "--name", " Brown, Bob", "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", "bob", "--name", "Brown,\tBob", "--password-stdin"}, "password1\n", 1},
      {{"user", "add", "--logon", "bob", "--name", "Brown, Bob", "--password-stdin"}, "short\n", 1},
      {{"user", "add", "--logon", "bob", "--name", "Brown, Bob", "--password-stdin"}, "", 1},
      {{"user", "add", "--logon", "bob", "--password-stdin"}, "password1\n", 2},
      {{"user", "hide", "--id", "2"}, "", 1},
      {{"user", "hide", "--id", "1", "--logon", "alice"}, "", 2},
      {{"user", "rename", "--id", "1"}, "", 2},
      {{"group", "rename", "--id", "1", "--name", "X"}, "", 1},           // 1 is a user id
      {{"group", "hide", "--id", "-268435454"}, "", 1},                    // no second group
      {{"member", "add", "--of", "1", "--id", "1"}, "", 1},
      {{"member", "add", "--of", "1", "--id", "7"}, "", 1},
      {{"member", "add", "--user", "-268435455", "--group", "1"}, "", 1},
      {{"member", "add", "--of", "1", "--user", "alice", "--group", "-268435455"}, "", 2},
      {{"frobnicate"}, "", 2},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.Arguments, c.Input);
    std::string line;
    for (const std::string& a : c.Arguments) line += a + " ";
    EXPECT_EQ(r.Status, c.Status) << line << "\n" << r.Out << r.Err;
    EXPECT_FALSE(r.Err.empty()) << line;
    // Compared after each case instead of once at the end, so that a failure names the command
    // that changed the site.
    EXPECT_EQ(Snapshot(), before) << line;
  }
}

TEST_F(AdminCli, UsersGroupsAndMembershipsAsOrvoReadsThem) {
  Init();
  AddUser("zoe", "Young, Zoe", "password-z");
  // The small "a" is deliberate. By bytes "Y" (0x59) sorts before "a" (0x61), so the alphabetical
  // file checked below can have this user first only if the order ignores case. Being added
  // second, the user also shows that the order is not that of the ids.
  AddUser("bo", "adams, Bo", "password-b");
  const RunResult group = Run({"group", "add", "--name", "Sales"});
  ASSERT_EQ(group.Status, 0) << group.Err;
  EXPECT_NE(group.Out.find("-268435455"), std::string::npos) << group.Out;
  EXPECT_TRUE(fs::is_directory(Diary + "1"));
  EXPECT_TRUE(fs::is_directory(Diary + "2"));
  EXPECT_TRUE(fs::is_directory(Diary + "-268435455"));
  MustRun({"user", "mark", "--logon", "bo"});
  MustRun({"member", "add", "--user", "zoe", "--group", "-268435455"});
  MustRun({"member", "add", "--user", "zoe", "--group", "-268435455"});  // twice stays once
  MustRun({"member", "add", "--of", "2", "--id", "1"});

  AdminStore store(Admin);
  // Joining a user to a group is recorded on both sides: user 1 lists the group and the group
  // lists user 1. The "--of 2 --id 1" form writes one side: 2 lists 1, but 1 does not list 2.
  EXPECT_EQ(store.LoadMembership(1), (std::vector<int32_t>{-268435455}));
  EXPECT_EQ(store.LoadMembership(-268435455), (std::vector<int32_t>{1}));
  EXPECT_EQ(store.LoadMembership(2), (std::vector<int32_t>{1}));

  const std::string alpha = Read(Admin + "users_alpha.data");
  // Has to be an ASSERT: the next lines read bytes 104 to 108, which a shorter file would not
  // have.
  ASSERT_EQ(alpha.size(), 224u);
  EXPECT_EQ(DecodeInt32(alpha, 104), 2);  // "adams" before "Young"
  EXPECT_EQ(alpha[108], 1);
  const RunResult list = Run({"list"});
  EXPECT_NE(list.Out.find("2\tbo\tadams, Bo\tvisible,marked\t1"), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find("-268435455\tSales\tvisible\t1"), std::string::npos) << list.Out;

  // The same user was named by logon when added to the group; "--user" takes an id as well.
  MustRun({"member", "remove", "--user", "1", "--group", "-268435455"});
  // Taking out the last membership deletes the file instead of leaving an empty one, on the user's
  // side and on the group's.
  EXPECT_FALSE(fs::exists(Admin + "1.data"));
  EXPECT_FALSE(fs::exists(Admin + "-268435455.data"));

  MustRun({"user", "hide", "--logon", "zoe"});
  // A hidden user gets the same error page as an unknown logon. Showing the user again brings back
  // the same id, and with it the same folder.
  EXPECT_EQ(Orvo("view=Main", "zoe").Out, Location("/diary/error002.htm"));
  MustRun({"user", "show", "--id", "1"});
  EXPECT_EQ(Orvo("view=Main", "zoe").Out, Location("/diary/1/diary2.htm"));
}

TEST_F(AdminCli, RenamingALogonMovesItsPassword) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  MustRun({"user", "rename", "--logon", "alice", "--new-logon", "asmith", "--name", "Smith-Jones, Alice"});
  const std::string file = Read(Passwd);
  ASSERT_EQ(file.rfind("asmith:$6$", 0), 0u) << file;
  // The offsets follow the length of the new logon: "asmith:" is 7 characters, and 8 with the
  // newline. The old password still matches, so the hash was carried over.
  EXPECT_TRUE(CheckPassword("alice-secret", file.substr(7, file.size() - 8)));
  // Still folder 1: the diary hangs on the id, and a rename leaves the id alone.
  EXPECT_EQ(Orvo("view=Main", "asmith").Out, Location("/diary/1/diary2.htm"));
  EXPECT_EQ(Orvo("view=Main", "alice").Out, Location("/diary/error002.htm"));
  EXPECT_EQ(AdminStore(Admin).LoadUsers()[0].Name, "Smith-Jones, Alice");
}

TEST_F(AdminCli, RemovalKeepsTheIdAndEndsTheLogin) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  AddUser("bob", "Brown, Bob", "bob-secret1");
  MustRun({"group", "add", "--name", "Sales"});
  MustRun({"member", "add", "--user", "bob", "--group", "-268435455"});
  MustRun({"member", "add", "--of", "1", "--id", "2"});

  MustRun({"user", "remove", "--logon", "bob"});
  EXPECT_EQ(Read(Passwd).find("bob:"), std::string::npos);
  AdminStore store(Admin);
  const auto users = store.LoadUsers();
  // The record stays in the list, flagged, so that its id cannot be given out again. The ASSERT
  // guards the users[1] below.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(users[1].Hidden);
  EXPECT_TRUE(users[1].Removed);
  // Bob was a member of the group and of user 1's list. Removal clears him from both, as well as
  // his own list.
  EXPECT_TRUE(store.LoadMembership(1).empty());
  EXPECT_TRUE(store.LoadMembership(2).empty());
  EXPECT_TRUE(store.LoadMembership(-268435455).empty());
  EXPECT_TRUE(fs::is_directory(Diary + "2"));  // old entries stay where they were
  EXPECT_EQ(Orvo("view=Main", "bob").Out, Location("/diary/error002.htm"));
  EXPECT_EQ(Run({"user", "show", "--id", "2"}).Status, 1);
  EXPECT_EQ(Run({"user", "remove", "--id", "2"}).Status, 1);

  // The logon is free again, the id is not.
  AddUser("bob", "Brown, Robert", "bob-secret2");
  // The new bob becomes a third record with id 3, so the earlier bob's entries in folder 2 do not
  // pass to him. The store object was made before this user was added, yet sees three: LoadUsers
  // reads the file at the call.
  EXPECT_EQ(store.LoadUsers().size(), 3u);
  EXPECT_EQ(Orvo("view=Main", "bob").Out, Location("/diary/3/diary2.htm"));
  // The second bob bears another name so that this search can tell the two apart: "Brown, Bob" can
  // come only from the removed record, which a plain list leaves out and "--all" brings back.
  EXPECT_EQ(Run({"list"}).Out.find("Brown, Bob"), std::string::npos);
  EXPECT_NE(Run({"list", "--all"}).Out.find("Brown, Bob\tremoved"), std::string::npos);

  MustRun({"group", "remove", "--id", "-268435455"});
  EXPECT_EQ(Run({"member", "add", "--user", "bob", "--group", "-268435455"}).Status, 1);
}

TEST_F(AdminCli, HidingLocksTheLogonOutOfThePasswordFile) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  const std::string open = Read(Passwd);
  const std::string hash = open.substr(6, open.size() - 7);
  MustRun({"user", "hide", "--logon", "alice"});
  // Locking puts a "!" before the hash and keeps the rest, so no password matches while the old
  // hash can still be restored.
  EXPECT_EQ(Read(Passwd), "alice:!" + hash + "\n");
  EXPECT_FALSE(CheckPassword("alice-secret", "!" + hash));
  MustRun({"user", "hide", "--logon", "alice"});
  // Hiding twice adds no second "!"; otherwise a single show would leave the logon locked.
  EXPECT_EQ(Read(Passwd), "alice:!" + hash + "\n");
  // A new password keeps a hidden logon locked.
  MustRun({"user", "passwd", "--logon", "alice", "--password-stdin"}, "alice-secret2\n");
  const std::string changed = Read(Passwd);
  // The new hash goes in behind the "!". Setting a password is thus no way round hiding; the show
  // that follows takes the mark off, and the new password then works.
  ASSERT_EQ(changed.rfind("alice:!$6$", 0), 0u) << changed;
  MustRun({"user", "show", "--logon", "alice"});
  const std::string shown = Read(Passwd);
  ASSERT_EQ(shown.rfind("alice:$6$", 0), 0u) << shown;
  EXPECT_TRUE(CheckPassword("alice-secret2", shown.substr(6, shown.size() - 7)));
}

// Apache's per-user rule reads this group file at each request; lighttpd reads
// users.data itself.
TEST_F(AdminCli, FolderGroupsFollowTheUsers) {
  Init();
  const std::string groups = Admin + "folder-groups";
  EXPECT_EQ(Read(groups), "");
  AddUser("alice", "Smith, Alice", "alice-secret");
  AddUser("bob", "Brown, Bob", "bob-secret1");
  // Each line ties a folder, named by the user's id, to the logon that may read it. After the
  // rename and the removal below, folder-1 carries the new logon and folder-2 is gone.
  EXPECT_EQ(Read(groups), "folder-1: alice\nfolder-2: bob\n");
  MustRun({"user", "rename", "--logon", "alice", "--new-logon", "asmith"});
  MustRun({"user", "remove", "--logon", "bob"});
  EXPECT_EQ(Read(groups), "folder-1: asmith\n");

  // A site from before the file gets it with the next update.
  fs::remove(groups);
  MustRun({"site", "update", "--from", SITE_SOURCE_DIR});
  EXPECT_EQ(Read(groups), "folder-1: asmith\n");
}

// Links planted where the tool keeps its files never lead it (often run as root) to
// read, copy or change a file elsewhere: it stops, names the link, and changes nothing.
TEST_F(AdminCli, LinksWhereTheToolKeepsItsFilesAreNeverFollowed) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  MustRun({"group", "add", "--name", "Sales"});
  const std::string outside = scratch.Root + "outside";
  const std::string secret = "root:$6$secret$hash:0:0\nbob:x\n";
  // The target looks like a password file, so a tool that followed the link would find lines it
  // could parse. The word searched for in the output below comes from this text.
  ReplaceFile(outside, secret, 0644);
  const std::vector<std::string> addBob = {"user", "add", "--logon", "bob", "--name", "Brown, Bob", "--password-stdin"};
  struct Case {
    std::string Place;
    std::vector<std::string> Arguments;
  } cases[] = {
      {Admin + "users.data", {"list"}},
      {Admin + "users.data", addBob},
      {Passwd, addBob},
      {Passwd, {"user", "hide", "--logon", "alice"}},
      {Admin + "groups.data", {"group", "add", "--name", "Staff"}},
      {Admin + "1.data", {"member", "add", "--user", "alice", "--group", "Sales"}},
      {Diary + "1/year2026.bin", {"check"}},
  };
  // The write lock's files come and go with the monitor the maintenance commands start.
  auto files = [&] {
    auto snapshot = Snapshot();
    // Both kinds of file may appear or vanish between two snapshots without the tested command
    // having changed any data.
    std::erase_if(snapshot, [](const auto& file) { return file.first.ends_with(".lock") || file.first.ends_with(".sock"); });
    return snapshot;
  };
  for (const Case& c : cases) {
    std::string line = c.Place + ":";
    for (const std::string& a : c.Arguments) line += " " + a;
    // Some of these places hold no file yet, such as the membership file of a user without
    // memberships. saved is then empty, and nothing is put back at the end of the round.
    const std::optional<std::string> saved = ReadWholeFile(c.Place);
    fs::remove(c.Place);
    fs::create_symlink(outside, c.Place);
    // Taken after the link is planted. The snapshot records links by their target, so a command
    // that replaced the link with a real file would be caught as well.
    const auto before = files();
    const RunResult r = Run(c.Arguments, "password1\n");
    EXPECT_EQ(r.Status, 1) << line << "\n" << r.Out << r.Err;
    EXPECT_NE(r.Err.find(c.Place + ": it is a symbolic link, which is not followed"), std::string::npos) << line << r.Err;
    EXPECT_EQ(r.Out.find("secret"), std::string::npos) << line;
    EXPECT_EQ(files(), before) << line;
    EXPECT_EQ(Read(outside), secret) << line;
    // Removes the link and not its target, then puts the saved bytes back, so that the next case
    // meets one planted link and an otherwise whole site.
    fs::remove(c.Place);
    if (saved) ReplaceFile(c.Place, *saved, 0644);
  }

  // The tool's lock file: a link there is not opened, and its target not created.
  fs::remove(Admin + "diaryadmin.lock");
  // The target does not exist on purpose: opening a file for creation through such a link would
  // create the target, and the check below would find it.
  fs::create_symlink(scratch.Root + "made-by-root", Admin + "diaryadmin.lock");
  EXPECT_EQ(Run(addBob, "password1\n").Status, 1);
  EXPECT_FALSE(fs::exists(scratch.Root + "made-by-root"));
  fs::remove(Admin + "diaryadmin.lock");

  // A configuration that is a link is refused: the tool rewrites it.
  const std::string linkedIni = scratch.Root + "linked.ini";
  fs::create_symlink(Ini, linkedIni);
  // Calls the program directly because Run would add a second "--ini" of its own.
  const RunResult viaLink = RunProgram(DIARYADMIN_BINARY, {"list", "--ini", linkedIni}, {{"PATH", "/usr/bin:/bin"}}, "");
  EXPECT_EQ(viaLink.Status, 1);
  EXPECT_NE(viaLink.Err.find("it is a symbolic link, which is not followed (name the file itself with --ini)"),
            std::string::npos)
      << viaLink.Err;
  MustRun({"list"});
}

TEST_F(AdminCli, HelpDescribesEveryCommand) {
  // Run adds "--ini" here too, although no site has been made: help has to work without one, and
  // on standard output.
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const char* word : {"init", "site update", "user add", "user passwd", "user rename", "user remove",
                           "group add", "member add", "list", "--password-stdin"})
    EXPECT_NE(help.Out.find(word), std::string::npos) << word;
}

namespace {

// A site files folder of the test's own, to change as a new release would.
std::string CopyOfSiteFiles(const std::string& to) {
  // Copies the files so that tests can edit a release without touching the source folder they all
  // share. The result ends in "/", ready for a file name to be appended.
  fs::copy(SITE_SOURCE_DIR, to, fs::copy_options::recursive);
  return to + "/";
}

// Counts the regular files directly in the folder, not those below it. For a release folder this
// leaves out root/, which the tool reports on a line of its own.
size_t FilesIn(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

void Write(const std::string& path, const std::string& bytes) { ReplaceFile(path, bytes, 0644); }

}  // namespace

TEST_F(AdminCli, SiteUpdateKeepsFilesTheSiteChangedAndForceReplacesThem) {
  const std::string source = CopyOfSiteFiles(scratch.Root + "release");
  MustRun({"init", "--site", Site, "--site-files", source, "--monitor-program", DIARYMON_BINARY});
  // The next release changes three templates and the web root's index page; the site has
  // changed one of those templates itself and lost another.
  Write(source + "daytemplate.htm", "day 2");
  Write(source + "weektemplate.htm", "week 2");
  Write(source + "monthtemplate.htm", "month 2");
  Write(source + "root/index.html", "index 2");
  Write(Diary + "weektemplate.htm", "week changed here");
  fs::remove(Diary + "monthtemplate.htm");

  const std::string keptLine = "Kept " + Diary + "weektemplate.htm: changed on this site; --force replaces it\n";
  const RunResult update = Run({"site", "update", "--from", source});
  ASSERT_EQ(update.Status, 0) << update.Err;
  // Three of the templates differ from what was installed. The day template is written because the
  // site had not touched it, the month template because it was lost, and the week template is
  // kept. The rest are up to date: of 20 files that would be 17. For root/ the one changed index
  // page is written.
  EXPECT_EQ(update.Out, "Site files in " + Diary + ": 2 written, " + std::to_string(FilesIn(source) - 3) +
                            " already up to date, 1 kept\n" + keptLine + "Site files in " + Site +
                            "root/: 1 written, " + std::to_string(FilesIn(source + "root") - 1) +
                            " already up to date, 0 kept\n");
  EXPECT_EQ(Read(Diary + "daytemplate.htm"), "day 2");
  EXPECT_EQ(Read(Diary + "monthtemplate.htm"), "month 2");
  EXPECT_EQ(Read(Site + "root/index.html"), "index 2");
  EXPECT_EQ(Read(Diary + "weektemplate.htm"), "week changed here");

  // Kept means kept every time, until --force.
  const RunResult again = Run({"site", "update", "--from", source});
  EXPECT_NE(again.Out.find(keptLine), std::string::npos) << again.Out;
  EXPECT_EQ(Read(Diary + "weektemplate.htm"), "week changed here");
  const RunResult forced = Run({"site", "update", "--from", source, "--force"});
  ASSERT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_EQ(forced.Out.find("Kept"), std::string::npos) << forced.Out;
  EXPECT_EQ(Read(Diary + "weektemplate.htm"), "week 2");

  // What --force installed counts as installed: the release after replaces it.
  Write(source + "weektemplate.htm", "week 3");
  // No "--force" this time. The site's copy equals what was last installed, so it counts as
  // untouched and gives way to the new release.
  MustRun({"site", "update", "--from", source});
  EXPECT_EQ(Read(Diary + "weektemplate.htm"), "week 3");
}

TEST_F(AdminCli, ASiteWithoutTheRecordOfInstalledFilesKeepsEveryFileThatDiffers) {
  const std::string source = CopyOfSiteFiles(scratch.Root + "release");
  MustRun({"init", "--site", Site, "--site-files", source, "--monitor-program", DIARYMON_BINARY});
  const std::string record = Admin + "site-files.sha256";
  ASSERT_TRUE(fs::exists(record));
  fs::remove(record);  // as on a site made before the record existed
  Write(source + "daytemplate.htm", "day 2");
  Write(Diary + "weektemplate.htm", "week changed here");

  const RunResult update = Run({"site", "update", "--from", source});
  ASSERT_EQ(update.Status, 0) << update.Err;
  // Only the week template was edited on the site, but without the record an older installed file
  // looks the same as an edited one, so both are kept.
  for (const char* name : {"daytemplate.htm", "weektemplate.htm"})
    EXPECT_NE(update.Out.find("Kept " + Diary + name + ": changed on this site"), std::string::npos) << update.Out;
  EXPECT_NE(Read(Diary + "daytemplate.htm"), "day 2");
  EXPECT_EQ(Read(Diary + "weektemplate.htm"), "week changed here");
  // The update writes a new record, listing the files that match the release and leaving out the
  // kept ones. An entry for a kept file would make the next update treat the site's own version as
  // installed and overwrite it.
  EXPECT_NE(Read(record).find("  diary/monthtemplate.htm\n"), std::string::npos);
  EXPECT_EQ(Read(record).find("  diary/daytemplate.htm\n"), std::string::npos);

  MustRun({"site", "update", "--from", source, "--force"});
  EXPECT_EQ(Read(Diary + "daytemplate.htm"), "day 2");
  EXPECT_EQ(Read(Diary + "weektemplate.htm"), Read(source + "weektemplate.htm"));
  Write(source + "daytemplate.htm", "day 3");
  const RunResult later = Run({"site", "update", "--from", source});
  // The forced run entered both templates in the record, so this release replaces the day template
  // without being told to.
  EXPECT_EQ(later.Out.find("Kept"), std::string::npos) << later.Out;
  EXPECT_EQ(Read(Diary + "daytemplate.htm"), "day 3");
}

TEST_F(AdminCli, InitRefusesSiteFilesThatCannotShowAPage) {
  const std::string complete = CopyOfSiteFiles(scratch.Root + "complete");
  const std::string noWeek = CopyOfSiteFiles(scratch.Root + "no-week");
  fs::remove(noWeek + "weektemplate.htm");
  const std::string noException = CopyOfSiteFiles(scratch.Root + "no-exception");
  fs::remove(noException + "root/exception.html");
  struct Case {
    std::string SiteFiles;
    std::string Problem;
  } cases[] = {
      {scratch.Root + "nowhere", "the site files folder " + scratch.Root + "nowhere/ does not exist"},
      {noWeek, "the site files folder " + noWeek + " lacks weektemplate.htm: a site without them cannot show its pages"},
      {noException, "lacks root/exception.html"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run({"init", "--site", Site, "--site-files", c.SiteFiles});
    EXPECT_EQ(r.Status, 2) << c.SiteFiles;
    EXPECT_NE(r.Err.find(c.Problem), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("\nUsage: diaryadmin init --site DIR"), std::string::npos) << r.Err;
    // Init is not called in this test, so the site folder must still be missing: the site files
    // are checked before the first folder is made.
    EXPECT_FALSE(fs::exists(Site)) << c.SiteFiles << ": init created something";
  }
  // A site without a web root needs no exception.html of its own.
  const std::string other = scratch.Root + "other/";
  // Naming the four places one by one instead of giving "--site" makes a site without a web root,
  // so the same incomplete folder that was refused above is good enough here.
  const RunResult rootless = Run({"init", "--admin", other + "admin", "--diary", other + "diary", "--ini",
                                   other + "admin/orvo.ini", "--passwd", other + "htpasswd", "--site-files",
                                   noException, "--monitor-program", DIARYMON_BINARY});
  EXPECT_EQ(rootless.Status, 0) << rootless.Err;
  EXPECT_EQ(Read(other + "diary/weektemplate.htm"), Read(complete + "weektemplate.htm"));
}

// Every kind of wrong command line, for every command: a message naming the problem,
// the command's usage, exit status 2, and nothing read or written. The same holds
// when no site could be found at all, so the command line is checked first.
TEST_F(AdminCli, EveryUsageErrorNamesTheProblemAndTheCommandsUsage) {
  Init();
  AddUser("alice", "Smith, Alice", "alice-secret");
  MustRun({"group", "add", "--name", "Sales"});
  // Named by several init cases but expected not to exist at the end.
  const std::string fresh = scratch.Root + "new/";
  const std::string general = "Usage: diaryadmin COMMAND [OPTIONS]\n";
  const std::string init = "Usage: diaryadmin init --site DIR";
  const std::string userHide = "Usage: diaryadmin user hide | show | mark | unmark (--id N | --logon L)\n";
  // Problem has to stand at the very start of the message, right after "diaryadmin: ". Usage has
  // to begin a line further on, and may be just the beginning of that line; the entries with
  // leading spaces match a later line of a usage text.
  struct Case {
    std::vector<std::string> Arguments;
    std::string Problem;
    std::string Usage;
  } cases[] = {
      {{}, "no command given", general},
      {{"frobnicate"}, "unknown command \"frobnicate\"", general},
      {{"--frobnicate"}, "unknown option --frobnicate", general},
      {{"init"}, "give --site DIR, or all of --admin, --diary, --ini and --passwd", init},
      {{"init", "--site"}, "--site needs a value", init},
      {{"init", "--site", fresh, "--bogus", "1"}, "unknown option --bogus", init},
      {{"init", "--site", fresh, "extra"}, "unexpected argument \"extra\"", init},
      {{"init", "--site", fresh, "--site", fresh}, "--site given twice", init},
      {{"init", "--site", fresh, "--server-type", "Apache"}, "unknown server type \"Apache\"", init},
      {{"init", "--site", fresh, "--site-files", fresh + "none"}, "the site files folder", init},
      {{"site"}, "site needs a command: update", "Usage: diaryadmin site update --from DIR [--force]\n"},
      {{"site", "upgrade"}, "unknown site command \"upgrade\" (update)", "Usage: diaryadmin site update"},
      {{"site", "update"}, "--from is required", "Usage: diaryadmin site update"},
      {{"site", "update", "--from", SITE_SOURCE_DIR, "--force=yes"}, "--force takes no value",
       "Usage: diaryadmin site update"},
      {{"user"}, "user needs a command: add, passwd", "Usage: diaryadmin user add"},
      {{"user", "delete", "--id", "1"}, "unknown user command \"delete\"", "       diaryadmin user remove"},
      {{"user", "add", "--name", "Smith, Al"}, "--logon is required", "Usage: diaryadmin user add --logon L"},
      {{"user", "add", "--logon", "al", "--name", ""}, "--name needs a value", "Usage: diaryadmin user add"},
      {{"user", "add", "--logon", "al", "--name", "Smith, Al", "--password-stdin", "--no-password"},
       "choose one of --password-stdin, --generate-password, --no-password", "Usage: diaryadmin user add"},
      {{"user", "passwd", "--logon", "alice", "--no-password"}, "unknown option --no-password",
       "Usage: diaryadmin user passwd"},
      {{"user", "passwd", "--id", "1", "--password-stdin", "--generate-password"}, "choose one of",
       "Usage: diaryadmin user passwd"},
      {{"user", "passwd", "--logon", "alice", "--password", "secret"}, "unknown option --password",
       "Usage: diaryadmin user passwd"},
      {{"user", "hide"}, "name the user with --id N or --logon L", userHide},
      {{"user", "show", "--id", "1", "--logon", "alice"}, "--id and --logon both name the user", userHide},
      {{"user", "mark", "--id", "one"}, "--id takes a user id (a whole number), not \"one\"", userHide},
      {{"user", "unmark", "--logon"}, "--logon needs a value", userHide},
      {{"user", "remove", "--id", "99999999999"}, "--id takes a user id", "Usage: diaryadmin user remove"},
      {{"user", "rename", "--id", "1"}, "give --name NEW or --new-logon NEW", "Usage: diaryadmin user rename"},
      {{"group"}, "group needs a command", "Usage: diaryadmin group add --name NAME\n"},
      {{"group", "add"}, "--name is required", "Usage: diaryadmin group add --name NAME\n"},
      {{"group", "rename", "--id", "Sales"}, "--name is required", "Usage: diaryadmin group rename"},
      {{"group", "hide", "--name", "Sales"}, "unknown option --name", "Usage: diaryadmin group hide"},
      {{"group", "remove"}, "--id is required", "Usage: diaryadmin group hide | show | mark | unmark | remove"},
      {{"member"}, "member needs a command: add or remove", "Usage: diaryadmin member add | remove --user U"},
      {{"member", "add", "--user", "alice"}, "--group is required", "Usage: diaryadmin member add"},
      {{"member", "remove", "--of", "1", "--user", "alice", "--group", "Sales"},
       "give either --of ID --id ID, or --user U --group G", "       diaryadmin member add | remove --of ID"},
      {{"member", "add", "--of", "x1", "--id", "-268435455"},
       "--of takes a participant id (a whole number), not \"x1\"", "Usage: diaryadmin member add"},
      {{"member", "add", "--of", "1", "--id", "2.5"}, "--id takes a participant id", "Usage: diaryadmin member add"},
      {{"list", "--users"}, "unknown option --users", "Usage: diaryadmin list [--all] [--json]\n"},
      {{"list", "all"}, "unexpected argument \"all\"", "Usage: diaryadmin list"},
      {{"backup"}, "--to is required", "Usage: diaryadmin backup --to FILE.tar.gz\n"},
      {{"backup", "--to"}, "--to needs a value", "Usage: diaryadmin backup"},
      {{"restore"}, "--from is required", "Usage: diaryadmin restore --from FILE.tar.gz [--force]\n"},
      {{"restore", "--from", fresh + "b.tar.gz", "-f"}, "unknown option -f", "Usage: diaryadmin restore"},
      {{"check", "--repair", "now"}, "unexpected argument \"now\"", "Usage: diaryadmin check [--repair]\n"},
      {{"check", "--repair=yes"}, "--repair takes no value", "Usage: diaryadmin check"},
  };
  const auto before = Snapshot();
  // The second round names a configuration that does not exist. The same messages are expected,
  // which shows that the command line is judged before the file is opened.
  for (const std::string& ini : {Ini, scratch.Root + "missing.ini"}) {
    for (const Case& c : cases) {
      std::vector<std::string> arguments = c.Arguments;
      // Added at the end, and not for an empty command line, init or a leading option, whose error
      // it could change. After "user unmark --logon" it also puts "--ini" where the value should
      // be, and the message must still be that --logon needs a value.
      if (!arguments.empty() && arguments[0] != "init" && arguments[0][0] != '-')
        arguments.insert(arguments.end(), {"--ini", ini});
      std::string line;
      for (const std::string& a : arguments) line += a + " ";
      const RunResult r = RunProgram(DIARYADMIN_BINARY, arguments, {{"PATH", "/usr/bin:/bin"}}, "");
      EXPECT_EQ(r.Status, 2) << line << "\n" << r.Err;
      EXPECT_EQ(r.Out, "") << line;
      EXPECT_EQ(r.Err.rfind("diaryadmin: " + c.Problem, 0), 0u) << line << "\n" << r.Err;
      EXPECT_NE(r.Err.find("\n" + c.Usage), std::string::npos) << line << "\n" << r.Err;
    }
  }
  // One comparison after both rounds covers all cases, as none of them is expected to write
  // anything.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(fs::exists(fresh));
}
