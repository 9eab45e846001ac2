// The line between root and the web server's user: root runs diaryadmin on a site
// that belongs to www-data, and www-data (a real unprivileged user, through setpriv)
// does what an attacker who took over the web server could. Nothing it plants runs as
// root, reaches outside the site, or survives into root's settings; restore is all or
// nothing. Needs root (and the system user www-data); skipped otherwise.
#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Harness.h"
#include "admin/AdminFiles.h"

namespace fs = std::filesystem;

namespace {

// The programs' environment: a plain PATH, and the sanitizers' options of the test's own
// (a diaryadmin that gave up root cannot be leak-checked: the test turns that off).
std::map<std::string, std::string> ProgramEnvironment() {
  std::map<std::string, std::string> environment = {{"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) environment[name] = value;
  return environment;
}
const std::map<std::string, std::string> Path = ProgramEnvironment();

// A file's bytes, owner and mode, or a folder's owner and mode, or a link's target
// (the programs and the lock files left out).
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    if (it->path().filename() == "bin") it.disable_recursion_pending();
    if (it->path().extension() == ".lock") continue;  // the monitor's and the tools' locks
    struct stat info{};
    lstat(path.c_str(), &info);
    std::string what = std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " +
                       std::to_string(info.st_mode & 07777) + " ";
    if (it->is_symlink()) what += "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file() && !it->is_symlink()) what += ReadWholeFile(path).value_or("?");
    else if (S_ISSOCK(info.st_mode)) continue;  // the monitor's, while it runs
    found[path] = what;
  }
  return found;
}

class Trust : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: acts as www-data and as root";
    const passwd* web = getpwnam("www-data");
    if (web == nullptr) GTEST_SKIP() << "needs the system user www-data";
    WebUid = web->pw_uid;
    chmod(scratch.Root.c_str(), 0755);
    fs::create_directories(Site + "bin");
    fs::create_directories(scratch.Root + "runs");
    chmod((scratch.Root + "runs").c_str(), 0777);  // whoever runs the monitor notes it there
    // The monitor root's settings name: it records who runs it, then is the monitor.
    std::ofstream(Site + "bin/monitor") << "#!/bin/sh\nid -u >>" << MonitorRuns << "\nexec " << Site
                                        << "bin/diarymon \"$@\"\n";
    fs::copy_file(DIARYMON_BINARY, Site + "bin/diarymon");
    chmod((Site + "bin/monitor").c_str(), 0755);
    chmod((Site + "bin/diarymon").c_str(), 0755);
    MustRun({"init", "--site", Site, "--site-files", SITE_SOURCE_DIR, "--owner", "www-data", "--monitor-program",
             Site + "bin/monitor"});
    // Root's own file, changed by root: monitors end as soon as they fall idle.
    std::string settings = Read(Ini);
    ReplaceFile(Ini, settings.replace(settings.find("[monitor]\n"), 10, "[monitor]\nLingerSeconds=0\n"), 0644);
    MustRun({"user", "add", "--logon", "anna", "--name", "Berg, Anna", "--no-password"});
    MustRun({"check"});  // the lock files exist from here on
    fs::create_directories(Outside);
    chmod(Outside.c_str(), 0777);  // www-data may plant links to it; root must not write there
  }
  RunResult Run(std::vector<std::string> arguments) {
    if (arguments[0] != "init") arguments.insert(arguments.end(), {"--ini", Ini});
    return RunProgram(DIARYADMIN_BINARY, arguments, Path, "");
  }
  void MustRun(const std::vector<std::string>& arguments) {
    const RunResult r = Run(arguments);
    ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
  }
  // A shell command run as www-data.
  RunResult AsWeb(const std::string& command) {
    return RunProgram("/usr/bin/setpriv", {"--reuid=www-data", "--regid=www-data", "--clear-groups", "/bin/sh", "-c", command},
                      Path, "");
  }
  // A gzip-compressed tar made by Python's tarfile from a description in Python.
  void MakeArchive(const std::string& members) {
    const std::string script =
        "import io, sys, tarfile\n"
        "t = tarfile.open(sys.argv[1], 'w:gz')\n"
        "def add(name, data=b'', kind=tarfile.REGTYPE, link=''):\n"
        "    info = tarfile.TarInfo(name); info.type = kind; info.linkname = link; info.mode = 0o644\n"
        "    info.size = len(data) if kind == tarfile.REGTYPE else 0\n"
        "    t.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)\n" +
        members + "\nt.close()\n";
    const RunResult r = RunProgram("/usr/bin/python3", {"-c", script, Archive}, Path, "");
    ASSERT_EQ(r.Status, 0) << r.Err;
  }
  std::string Read(const std::string& path) { return ReadWholeFile(path).value_or(""); }

  AdminSite scratch;  // only its temporary folder is used
  std::string Site = scratch.Root + "s/";
  std::string Ini = Site + "orvo.ini";
  std::string Outside = scratch.Root + "outside/";
  std::string Archive = scratch.Root + "a.tar.gz";
  std::string MonitorRuns = scratch.Root + "runs/monitor";
  uid_t WebUid = 0;
};

// 1. The settings that name programs and files are root's; a legacy settings file the
// web server's user can write is refused, and the monitor always runs as www-data.
TEST_F(Trust, RootNeverRunsOrTrustsWhatTheWebUserCanWrite) {
  EXPECT_NE(AsWeb("echo '[monitor]' >>" + Ini).Status, 0) << "www-data could change root's settings";
  MustRun({"check"});
  const std::string runs = Read(MonitorRuns);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.find_first_not_of(std::to_string(WebUid) + "\n"), std::string::npos) << "the monitor ran as: " << runs;

  // The old layout: settings in the admin folder, planted with a program and a dead socket.
  const std::string planted = Site + "admin/orvo.ini";
  const std::string script = Outside + "x.sh";
  ASSERT_EQ(AsWeb("printf '#!/bin/sh\\nid -u >>" + Outside + "ran\\n' >" + script + " && chmod 755 " + script +
                  " && sed 's#^Program=.*#Program=" + script + "#; s#^Socket=.*#Socket=" + Outside +
                  "none.sock#; s#^PasswordFile=.*#PasswordFile=/etc/shadow#' " + Ini + " >" + planted)
                .Status,
            0);
  const struct stat shadowBefore = [] { struct stat s{}; stat("/etc/shadow", &s); return s; }();
  for (const char* command : {"check", "backup", "restore"}) {
    std::vector<std::string> arguments = {command, "--ini", planted};
    if (std::string(command) == "check") arguments.push_back("--repair");
    if (std::string(command) == "backup") arguments.insert(arguments.end(), {"--to", scratch.Root + "b.tar.gz"});
    if (std::string(command) == "restore") arguments.insert(arguments.end(), {"--from", scratch.Root + "b.tar.gz"});
    const RunResult r = RunProgram(DIARYADMIN_BINARY, arguments, Path, "");
    EXPECT_EQ(r.Status, 1) << command;
    EXPECT_NE(r.Err.find("is not safe for root"), std::string::npos) << command << ": " << r.Err;
  }
  EXPECT_FALSE(fs::exists(Outside + "ran")) << Read(Outside + "ran");
  struct stat shadowAfter{};
  stat("/etc/shadow", &shadowAfter);
  EXPECT_EQ(shadowAfter.st_mode, shadowBefore.st_mode);
}

// 3. A link planted in the live site, and links, names leading out and absolute names in
// an archive: nothing outside the site is created or changed.
TEST_F(Trust, RestoreNeverWritesThroughALink) {
  MustRun({"backup", "--to", Archive});
  ASSERT_EQ(AsWeb("ln -s " + Outside + " " + Site + "diary/evil").Status, 0);
  MakeArchive("add('orvo.ini', b'[ids]\\nLastEntry=0\\n')\n"
              "add('admin/users.data', open('" + Site + "admin/users.data', 'rb').read())\n"
              "add('diary/evil/sub/pwned.txt', b'x')\n");
  const RunResult through = Run({"restore", "--from", Archive, "--force"});
  EXPECT_EQ(through.Status, 0) << through.Err;
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(Site + "diary/evil"))) << "the restored folder is a real one";
  EXPECT_TRUE(fs::is_empty(Outside));

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"add('orvo.ini')\nadd('diary/evil', kind=tarfile.SYMTYPE, link='" + Outside + "')\nadd('diary/evil/pwned.txt', b'x')",
       "links are refused"},
      {"add('orvo.ini')\nadd('diary/h', kind=tarfile.LNKTYPE, link='/etc/passwd')", "links are refused"},
      {"add('orvo.ini')\nadd('diary/../../outside/pwned.txt', b'x')", "could lead out of the site"},
      {"add('orvo.ini')\nadd('/" + Outside.substr(1) + "pwned.txt', b'x')", "could lead out of the site"},
      {"add('orvo.ini')\nadd('etc/cron.d/x', b'x')", "no part of a diary site"},
  };
  for (const auto& [members, message] : refused) {
    MakeArchive(members);
    const auto before = Tree(Site);
    const RunResult r = Run({"restore", "--from", Archive, "--force"});
    EXPECT_EQ(r.Status, 1) << members;
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    EXPECT_EQ(Tree(Site), before) << members;
    EXPECT_TRUE(fs::is_empty(Outside)) << members;
  }
}

// 4. The machine's settings never come from an archive; the [site] settings do.
TEST_F(Trust, RestoreKeepsTheMachinesSettings) {
  const std::string settings = Read(Ini);
  MakeArchive("evil = b'[paths]\\nAdmin=/tmp/\\n[security]\\nRequireLogin=0\\n[monitor]\\nProgram=/tmp/x.sh\\n"
              "[ids]\\nLastEntry=7\\nCounterFile=/etc/passwd\\n[site]\\nName=diary.example.org\\nTimeZone=Europe/Oslo\\n'\n"
              "add('orvo.ini', evil)\nadd('admin/orvo.ini', evil)\nadd('admin/counter.ini', b'[ids]\\nLastEntry=1\\n')\n"
              "add('admin/users.data', open('" + Site + "admin/users.data', 'rb').read())\n");
  const RunResult r = Run({"restore", "--from", Archive});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // init wrote a [site] section: its values are replaced where they stand.
  std::string expected = settings;
  const auto replaceValue = [&expected](const std::string& key, const std::string& value) {
    const size_t at = expected.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t end = expected.find('\n', at + 1);
    expected.replace(at + 1, end - at - 1, key + "=" + value);
  };
  replaceValue("Name", "diary.example.org");
  replaceValue("TimeZone", "Europe/Oslo");
  EXPECT_EQ(Read(Ini), expected);
  EXPECT_FALSE(fs::exists(Site + "admin/orvo.ini"));
  EXPECT_EQ(Read(Site + "admin/counter.ini"), "[ids]\nLastEntry=7\n");
  struct stat info{};
  ASSERT_EQ(stat(Ini.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// 5. A restore that fails late, or finds the backup unsound, leaves every byte, owner and
// mode of the site as it was, and nothing beside it.
TEST_F(Trust, AFailedRestoreLeavesTheSiteAsItWas) {
  ASSERT_EQ(AsWeb("rm " + Site + "diary/weektemplate.htm && mkdir " + Site + "diary/weektemplate.htm").Status, 0);  // what an attacker can do
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"add('orvo.ini')\nadd('admin/users.data', b'x' * 112)\nadd('diary/weektemplate.htm', b'new')\n"
       "add('diary/1/a.htm', b'1')\nadd('diary/1/a.htm', b'2')",
       "holds it twice"},
      {"add('orvo.ini')\nadd('diary/1/year2024.bin', b'short')", "does not make a sound site"},
      {"add('admin/users.data', b'x' * 112)", "holds no orvo.ini"},
  };
  for (const auto& [members, message] : cases) {
    MakeArchive(members);
    const auto before = Tree(Site);
    const RunResult r = Run({"restore", "--from", Archive, "--force"});
    EXPECT_EQ(r.Status, 1) << members;
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    EXPECT_EQ(Tree(Site), before) << members;
  }
}

// 6. A small archive that unpacks to far more than a site may hold is refused within
// the limits, without taking the memory it describes.
TEST_F(Trust, ABombIsRefusedWithinTheLimits) {
  MakeArchive("add('orvo.ini')\nadd('diary/1/big.htm', bytes(300 * 1024 * 1024))");
  ASSERT_LT(fs::file_size(Archive), 1024u * 1024u);
  const auto before = Tree(Site);
  // Far less memory than the member's size: it must be streamed, never held whole. (The
  // address sanitizer reserves more address space than that for itself: no cap there.)
#if defined(__SANITIZE_ADDRESS__)
  const std::vector<std::string> cap = {};
#else
  const std::vector<std::string> cap = {"--as=268435456"};
#endif
  std::vector<std::string> arguments = cap;
  for (const char* argument : {"--", DIARYADMIN_BINARY, "restore", "--ini"}) arguments.push_back(argument);
  for (const std::string& argument : {Ini, std::string("--from"), Archive, std::string("--force")})
    arguments.push_back(argument);
  const RunResult r = RunProgram("/usr/bin/prlimit", arguments, Path, "");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("is larger than 67108864 bytes"), std::string::npos) << r.Err;
  EXPECT_EQ(Tree(Site), before);
}

// check reports what has the wrong owner or mode and --repair mends it, through no link.
TEST_F(Trust, CheckMendsOwnersAndModesButNeverThroughALink) {
  const std::string target = Outside + "target";
  std::ofstream(target) << "root's";
  chmod(target.c_str(), 0600);
  ASSERT_EQ(AsWeb("ln -s " + target + " " + Site + "diary/1/link.htm").Status, 0);
  const std::string page = Site + "diary/1/page.htm";
  std::ofstream(page) << "made by root";  // root-owned: orvo could not rewrite it
  chmod((Site + "admin/users.data").c_str(), 0666);
  const RunResult found = Run({"check"});
  EXPECT_EQ(found.Status, 1);
  EXPECT_NE(found.Out.find("Found: " + page + " belongs to root, not to the site's owner www-data"), std::string::npos)
      << found.Out;
  EXPECT_NE(found.Out.find("Found: " + Site + "admin/users.data may be written by others than its owner (mode 0666)"),
            std::string::npos)
      << found.Out;
  Run({"check", "--repair"});
  struct stat info{};
  ASSERT_EQ(stat(page.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, WebUid);
  ASSERT_EQ(stat((Site + "admin/users.data").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
