/*
 * Builds a throwaway site in a temporary folder, runs the orvo program on it as a web server runs
 * a CGI program, and returns what it printed. A request text gets a form token where it needs one,
 * then an environment, and goes through RunProgram. The answer is searched for sanitizer reports
 * and its page address is made plain. The real page file is remembered under a mutex, so that
 * later reads find it by its plain name. Users must be added before a request can be matched to
 * them by logon.
 */
#include "Harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <algorithm>
#include <ctime>

#include "orvo/entries/FormTokens.h"
#include "orvo/store/FileOps.h"

namespace fs = std::filesystem;

namespace {

// Replaces the whole file. A path that cannot be opened throws, so a broken setup stops the test
// at once.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

// A missing file throws instead of reading as empty, so tests that expect a file to be gone ask
// Exists.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // For an empty file this inserts nothing and sets the failbit of s, which does no harm: the
  // result is still "".
  s << in.rdbuf();
  return s.str();
}

// The first byte holds the length, then come the text and zeros up to the field's end. "anna" in a
// field of 53 gives a 4, four letters and 48 zeros. Longer text is cut to fieldSize - 1. The field
// size must be 1 to 256, so that the length fits its byte.
std::string ShortString(const std::string& text, size_t fieldSize) {
  std::string field(fieldSize, '\0');
  const size_t length = std::min(text.size(), fieldSize - 1);
  field[0] = static_cast<char>(length);
  std::memcpy(&field[1], text.data(), length);
  return field;
}

// The index counts from 0 and the record's own size sets the spacing. Record 2 of 112 bytes put
// into a new file starts at 224, and the 224 bytes before it are filled with zeros.
void PutRecord(const std::string& path, size_t index, const std::string& record) {
  std::string bytes = fs::exists(path) ? ReadBytes(path) : std::string();
  const size_t offset = index * record.size();
  if (bytes.size() < offset + record.size()) bytes.resize(offset + record.size(), '\0');
  bytes.replace(offset, record.size(), record);
  WriteBytes(path, bytes);
}

// Creates the file if needed. Nothing is sorted here: records stand in the order of the calls.
void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

}  // namespace

// Writes each id as four bytes, lowest first: 258 becomes 2, 1, 0, 0. The cast to unsigned keeps
// the shifts well defined for negative ids.
std::string EncodeIds(const std::vector<int32_t>& ids) {
  std::string bytes;
  for (int32_t id : ids) {
    const uint32_t v = static_cast<uint32_t>(id);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  return bytes;
}

// The name fills bytes 0 to 50, the logon 51 to 103, the id 104 to 107, and the two flags follow
// at 108 and 109. Each replacement is as long as what it replaces, or the later fields would
// shift.
std::string UserRecord(const std::string& name, const std::string& logon, int32_t id, bool mark, bool hidden) {
  std::string record(112, '\0');
  record.replace(0, 51, ShortString(name, 51));
  record.replace(51, 53, ShortString(logon, 53));
  record.replace(104, 4, EncodeIds({id}));
  record[108] = mark ? 1 : 0;
  record[109] = hidden ? 1 : 0;
  return record;
}

// Includes the blank line that ends the headers, so an equal answer has no body after it.
std::string Location(const std::string& path) { return "Location: " + path + "\r\n\r\n"; }

// Runs the program with exactly the given environment, feeds it the input and collects both
// outputs until they close. With killAfter set, it is killed at about that time if it is still
// running.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment, const std::string& input,
                      std::optional<std::chrono::microseconds> killAfter) {
  // Taken before the fork, so killAfter also covers the time needed to start the program.
  const auto started = std::chrono::steady_clock::now();
  // Built before the fork: tests run programs from several threads at once, and a child
  // that allocates may wait for ever on a lock that another thread held at the fork.
  std::vector<std::string> envText;
  for (const auto& [key, value] : environment) envText.push_back(key + "=" + value);
  // These pointers lead into envText, which must not grow from here on, since growing could move
  // the strings. The same holds for argText and argv.
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The copies at 0, 1 and 2 stay open. If the child kept in[1], it would hold its own input
    // open and never see the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only if execve failed. _exit skips the exit handlers and stream buffers copied from
    // the test process, which would otherwise run or be written twice.
    _exit(127);
  }
  // The parent gives up the child's ends. With out[1] or err[1] still open here, the reads below
  // would never report the end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program may exit without reading its input. The write then fails with an error instead of
  // ending the whole test process.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  // Closing at once gives the program an immediate end of input. From here on, -1 means already
  // closed.
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  RunResult result;
  bool outOpen = true, errOpen = true;
  // Both outputs are watched together, so the program cannot get stuck on a full error pipe while
  // only its standard output is being read.
  while (outOpen || errOpen || in[1] >= 0) {
    std::vector<pollfd> fds;
    if (outOpen) fds.push_back({out[0], POLLIN, 0});
    if (errOpen) fds.push_back({err[0], POLLIN, 0});
    if (in[1] >= 0) fds.push_back({in[1], POLLOUT, 0});
    int wait = 30000;
    if (killAfter) {
      // The cast drops parts of a millisecond, so the kill may come up to one millisecond early,
      // and a killAfter below 1000 microseconds kills on the first pass.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + *killAfter -
                                                                              std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kill(pid, SIGKILL);
        // Sends the signal only once. The loop then goes on, to collect what was written before
        // the program died.
        killAfter.reset();
      } else {
        wait = static_cast<int>(std::min<long long>(left.count(), wait));
      }
    }
    const int ready = poll(fds.data(), fds.size(), wait);
    // This wait was cut short for the kill time, so go round and look at the clock again. Without
    // a kill time, 30 seconds of silence end the loop.
    if (ready == 0 && killAfter) continue;
    if (ready <= 0) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == in[1]) {
        // A write may take only part of the input, so written marks where the next one starts. On
        // an error the rest is dropped.
        const ssize_t put = write(in[1], input.data() + written, input.size() - written);
        if (put > 0) written += static_cast<size_t>(put);
        if (put < 0 || written == input.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(p.fd, buffer, sizeof buffer);
      // Zero means that no writer is left on this pipe. An error is treated the same way, so the
      // loop can end.
      if (got <= 0) {
        (p.fd == out[0] ? outOpen : errOpen) = false;
        continue;
      }
      (p.fd == out[0] ? result.Out : result.Err).append(buffer, static_cast<size_t>(got));
    }
  }
  // Still open only if the loop was left early.
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is reported the way a shell does it: SIGKILL, number 9, gives 128 + 9 = 137.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Turns an address such as /diary/1/p/KEY-week.htm, where KEY is 24 hex digits, into
// /diary/1/week.htm. PageFile keeps the real path and RawOut the untouched answer. Other answers,
// such as /diary/error007.htm, come back unchanged.
RunResult AsPageAnswer(RunResult result) {
  static const std::regex ownPage(
      "^((?:Status: [^\\r]*\\r\\n)?Location: /diary/([0-9]+)/)p/([0-9a-f]{24})-([^/\\r]+)\\r\\n\\r\\n$");
  std::smatch match;
  if (!std::regex_match(result.Out, match, ownPage)) return result;
  result.PageFile = "diary/" + match[2].str() + "/p/" + match[3].str() + "-" + match[4].str();
  result.RawOut = result.Out;
  result.Out = match[1].str() + match[4].str() + "\r\n\r\n";
  return result;
}

AdminSite::AdminSite() {
  std::string pattern = (fs::temp_directory_path() / "orvo-site-XXXXXX").string();
  // mkdtemp writes the chosen name into pattern, so Root can only be set after it. Each site gets
  // its own folder, and tests running at the same time do not meet.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Root = pattern + "/";
  Admin = Root + "admin/";
  Diary = Root + "diary/";
  Ini = Root + "orvo.ini";
  Socket = Root + "diarymon.sock";
  fs::create_directories(Admin);
  fs::create_directories(Diary);
  iniEntries_ = {{"paths/Admin", Admin},
                 {"paths/Orvo", Diary},
                 {"server/Type", "WebSite"},
                 {"monitor/Socket", Socket},
                 {"monitor/Program", DIARYMON_BINARY},
                 {"monitor/WaitSeconds", "10"}};
  WriteIni();
}

AdminSite::~AdminSite() {
  // A monitor started on demand for this site ends by itself once idle; ask it anyway.
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw.
  fs::remove_all(Root, ignored);
}

// Collects the keys of a section under one heading, even if they were added at different times.
// The map would sort the sections, so order remembers how they first appeared.
void AdminSite::WriteIni() {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  std::vector<std::string> order;
  for (const auto& [path, value] : iniEntries_) {
    const std::string section = path.substr(0, path.find('/'));
    if (!sections.count(section)) order.push_back(section);
    sections[section].push_back({path.substr(path.find('/') + 1), value});
  }
  std::string text;
  for (const auto& section : order) {
    text += "[" + section + "]\n";
    for (const auto& [key, value] : sections[section]) text += key + "=" + value + "\n";
  }
  WriteBytes(Ini, text);
}

// Changes the value if the key is known and adds it otherwise. The file is rewritten at once, so
// the next program run reads the new value.
void AdminSite::SetIni(const std::string& section, const std::string& key, const std::string& value) {
  const std::string path = section + "/" + key;
  for (auto& entry : iniEntries_) {
    if (entry.first == path) {
      entry.second = value;
      WriteIni();
      return;
    }
  }
  iniEntries_.push_back({path, value});
  WriteIni();
}

// Ids start at 1, as user 1 is record 0 of users.data. The same record is appended to
// users_alpha.data, so adding an id twice leaves two records there. The logon is kept for
// WithFormToken.
void AdminSite::AddUser(int32_t id, const std::string& name, const std::string& logon, bool mark, bool hidden) {
  const std::string record = UserRecord(name, logon, id, mark, hidden);
  PutRecord(Admin + "users.data", static_cast<size_t>(id - 1), record);
  AppendBytes(Admin + "users_alpha.data", record);
  fs::create_directories(Diary + std::to_string(id));
  logons_[logon] = id;
}

// Takes the group's number, counted from 1, but returns the id made from it, which names the
// folder. groups.data holds only the name. The id and flags go into groups_alpha.data, in a user
// record without a logon.
int32_t AdminSite::AddGroup(int32_t number, const std::string& name, bool mark, bool hidden) {
  const int32_t id = GroupId(number);
  std::string record(64, '\0');
  record.replace(0, 64, ShortString(name, 64));
  PutRecord(Admin + "groups.data", static_cast<size_t>(number - 1), record);
  AppendBytes(Admin + "groups_alpha.data", UserRecord(name, "", id, mark, hidden));
  fs::create_directories(Diary + std::to_string(id));
  return id;
}

void AdminSite::WriteMembership(const std::string& item, const std::vector<int32_t>& ids) {
  WriteBytes(Admin + item + ".data", EncodeIds(ids));
}

// Copies plain files only, not subfolders. Files of the same name are overwritten, so a template a
// test writes itself must come after this call.
void AdminSite::CopySiteTemplates() {
  for (const auto& entry : fs::directory_iterator(SITE_SOURCE_DIR)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), Diary + entry.path().filename().string(), fs::copy_options::overwrite_existing);
  }
}

void AdminSite::WriteTemplate(const std::string& name, const std::string& content) { WriteBytes(Diary + name, content); }

void AdminSite::WriteFile(const std::string& relative, const std::string& bytes) {
  fs::create_directories(fs::path(Root + relative).parent_path());
  WriteBytes(Root + relative, bytes);
}

// Finds the file behind a plain name: first a real file of that name, then the page the last
// answer named, then the newest page in the p folder. If none fits, the name comes back unchanged,
// so Exists gives false and ReadFile throws.
std::string AdminSite::Resolved(const std::string& relative) const {
  if (fs::exists(Root + relative)) return relative;
  {
    const std::lock_guard<std::mutex> guard(lastPagesMutex_);
    const auto page = lastPages_.find(relative);
    if (page != lastPages_.end()) return page->second;
  }
  // A page written without an answer that named it: the newest of that name (keys sort
  // in time order).
  const size_t slash = relative.rfind('/');
  const std::string pages = Root + relative.substr(0, slash + 1) + "p";
  std::string newest;
  if (slash != std::string::npos && fs::is_directory(pages)) {
    for (const auto& entry : fs::directory_iterator(pages)) {
      const std::string name = entry.path().filename();
      // Names start with the key, so for pages of one name the greatest text is the newest.
      if (name.ends_with("-" + relative.substr(slash + 1)) && name > newest) newest = name;
    }
  }
  return newest.empty() ? relative : relative.substr(0, slash + 1) + "p/" + newest;
}

std::string AdminSite::ReadFile(const std::string& relative) const { return ReadBytes(Root + Resolved(relative)); }

bool AdminSite::Exists(const std::string& relative) const { return fs::exists(Root + Resolved(relative)); }

void AdminSite::MakeFolder(const std::string& relative) { fs::create_directories(Root + relative); }

std::vector<std::string> AdminSite::List(const std::string& relativeFolder) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Root + relativeFolder)) names.push_back(entry.path().filename());
  // The directory iterator promises no order, and callers compare listings.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> AdminSite::Environment() const {
  return {{"ORVO_INI", Ini}, {"GATEWAY_INTERFACE", "CGI/1.1"}, {"SERVER_PROTOCOL", "HTTP/1.1"},
          {"PATH", "/usr/bin:/bin"}};
}

namespace {

// orvo writes only its one failure line to standard error; a sanitizer report there is a fault.
RunResult Checked(RunResult result) {
  // ADD_FAILURE marks the test as failed but lets it run on, so the result is still returned.
  for (const char* report : {"Sanitizer", "runtime error:"}) {
    if (result.Err.find(report) != std::string::npos) ADD_FAILURE() << "orvo reported:\n" << result.Err;
  }
  return result;
}

}  // namespace

namespace {

// The value of a parameter of a request text, or "".
std::string ParameterOf(const std::string& text, const std::string& name) {
  std::string value;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('&', at), text.size());
    const std::string pair = text.substr(at, end - at);
    // The "=" belongs to the match, so userid does not find useridlist=1. The first match wins,
    // and its value is returned still encoded.
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return value;
}

}  // namespace

// Uses orvo's own code to issue the token for the user's folder at the present time.
std::string IssueFormTokenIn(const std::string& diaryPath, const std::string& userIdText) {
  FileCache files;
  return IssueFormToken(files, diaryPath + userIdText + "/", std::time(nullptr));
}

std::string AdminSite::IssueToken(const std::string& userIdText) const { return IssueFormTokenIn(Diary, userIdText); }

std::string AdminSite::WithFormToken(const std::string& text, const std::map<std::string, std::string>& env) const {
  // Only requests with an action get a token. A text that already carries one is left alone, so a
  // test can send its own.
  if (!autoTokens_ || ParameterOf(text, "action").empty() || text.find("formtoken=") != std::string::npos) return text;
  std::string user = ParameterOf(text, "userid");
  // Without a userid, the user is the one logged in through REMOTE_USER. A logon never added
  // through AddUser gets no token.
  if (user.empty()) {
    const auto login = env.find("REMOTE_USER");
    const auto found = login == env.end() ? logons_.end() : logons_.find(login->second);
    if (found == logons_.end()) return text;
    user = std::to_string(found->second);
  }
  // A crafted id such as "1/p" or ".." could also name an existing folder, so the folder test
  // alone is not enough. Such a request goes out without a token.
  if (!fs::is_directory(Diary + user) || user.find('/') != std::string::npos || user.find('.') != std::string::npos)
    return text;
  return text + "&formtoken=" + IssueToken(user);
}

RunResult AdminSite::Answered(RunResult result) const {
  result = AsPageAnswer(Checked(std::move(result)));
  if (!result.PageFile.empty()) {
    const std::string page = result.PageFile.substr(result.PageFile.rfind('-') + 1);
    const std::lock_guard<std::mutex> guard(lastPagesMutex_);
    // For diary/1/p/KEY-week.htm the map key is diary/1/ plus week.htm, the plain name Resolved
    // looks up. A later answer for the same page replaces the earlier one.
    lastPages_[result.PageFile.substr(0, result.PageFile.find("/p/") + 1) + page] = result.PageFile;
  }
  return result;
}

RunResult AdminSite::Get(const std::string& plainQuery, const std::map<std::string, std::string>& extraEnv) const {
  auto env = Environment();
  const std::string query = WithFormToken(plainQuery, extraEnv);
  env["REQUEST_METHOD"] = "GET";
  env["QUERY_STRING"] = query;
  // Applied last, so a test can override any of the variables set above.
  for (const auto& [k, v] : extraEnv) env[k] = v;
  return Answered(RunProgram(ORVO_BINARY, {}, env, ""));
}

RunResult AdminSite::Post(const std::string& plainBody, const std::map<std::string, std::string>& extraEnv) const {
  // The token must be added before the environment is built, since CONTENT_LENGTH has to count it.
  const std::string body = WithFormToken(plainBody, extraEnv);
  auto env = PostEnvironment(body);
  for (const auto& [k, v] : extraEnv) env[k] = v;
  return Answered(RunProgram(ORVO_BINARY, {}, env, body));
}

// The answer may be empty or cut off if the kill came in time. AsPageAnswer changes only a
// complete one.
RunResult AdminSite::PostKilledAfter(const std::string& plainBody, std::chrono::microseconds killAfter) const {
  const std::string body = WithFormToken(plainBody, {});
  return Answered(RunProgram(ORVO_BINARY, {}, PostEnvironment(body), body, killAfter));
}

std::map<std::string, std::string> AdminSite::PostEnvironment(const std::string& body) const {
  auto env = Environment();
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  return env;
}
