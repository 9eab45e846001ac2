// End-to-end test support: a temporary site (orvo.ini, admin folder, diary folder,
// templates) and a runner that starts the built binaries the way a web server does.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct RunResult {
  std::string Out;  // everything written to standard output (see AdminSite::Get for pages)
  std::string Err;  // everything written to standard error
  int Status = -1;  // exit status (or 128 + signal)
  // For an answer that names a page of the request's own: the page file (relative to the
  // site's root) and standard output exactly as written.
  std::string PageFile;
  std::string RawOut;
};

// Runs program with exactly the given environment and standard input.
// With killAfter set, the program is killed (SIGKILL) that long after its start if it
// still runs then, as a web server ends a CGI process.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment, const std::string& input,
                      std::optional<std::chrono::microseconds> killAfter = std::nullopt);

// The answer orvo must give for a path.
std::string Location(const std::string& path);

// Every answer has a page of its own ("/diary/ID/p/KEY-NAME"): for such an answer, Out
// shows its Location as "/diary/ID/NAME", so that a test states which page it leads to,
// and PageFile ("diary/ID/p/KEY-NAME") and RawOut keep the exact answer.
RunResult AsPageAnswer(RunResult result);

class AdminSite {
 public:
  // Creates a fresh site under a temporary folder: Root/orvo.ini, Root/admin/, Root/diary/.
  AdminSite();
  ~AdminSite();
  AdminSite(const AdminSite&) = delete;
  AdminSite& operator=(const AdminSite&) = delete;

  std::string Root;   // ends with "/"
  std::string Admin;  // Root + "admin/"
  std::string Diary;  // Root + "diary/"
  std::string Ini;    // Root + "orvo.ini"
  std::string Socket; // the monitor socket of this site

  // Group ids carry these flag bits above their low 28 bits.
  static int32_t GroupId(int32_t number) { return static_cast<int32_t>(0xF0000000u | static_cast<uint32_t>(number)); }

  // Writes user record id (users.data record n = id n), appends it to users_alpha.data,
  // and creates the user's folder.
  void AddUser(int32_t id, const std::string& name, const std::string& logon, bool mark = false,
               bool hidden = false);
  // Writes group record number (groups.data), appends to groups_alpha.data with the
  // group id GroupId(number), and creates the group's folder; returns the group id.
  int32_t AddGroup(int32_t number, const std::string& name, bool mark = false, bool hidden = false);
  // AdminPath + item + ".data"
  void WriteMembership(const std::string& item, const std::vector<int32_t>& ids);

  // Adds or replaces a key of orvo.ini (the ini text is rewritten whole).
  void SetIni(const std::string& section, const std::string& key, const std::string& value);

  // Copies every file of the project's site/ folder into the diary folder.
  void CopySiteTemplates();
  // A template (or any file) in the diary folder.
  void WriteTemplate(const std::string& name, const std::string& content);

  // Paths relative to Root.
  void WriteFile(const std::string& relative, const std::string& bytes);
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeFolder(const std::string& relative);
  std::vector<std::string> List(const std::string& relativeFolder) const;

  // Runs orvo for a GET request (query) or, with a body, a POST request. An action
  // (a text with "action=") that carries no "formtoken" gets a token issued to its user
  // ("userid", else the REMOTE_USER of extraEnv), as the user's form would carry one;
  // SendFormTokens(false) turns that off. The answer is shown as AsPageAnswer shows it,
  // and its page is remembered as that user's last NAME, which ReadFile and Exists of
  // "diary/ID/NAME" then read (a page no answer named: the newest of that name in the
  // page folder).
  RunResult Get(const std::string& query, const std::map<std::string, std::string>& extraEnv = {}) const;
  RunResult Post(const std::string& body, const std::map<std::string, std::string>& extraEnv = {}) const;
  // A POST whose orvo is killed after the given time, if it has not ended by then.
  RunResult PostKilledAfter(const std::string& body, std::chrono::microseconds killAfter) const;
  void SendFormTokens(bool on) { autoTokens_ = on; }
  // A new form token issued to the user whose folder is named.
  std::string IssueToken(const std::string& userIdText) const;
  // The base environment orvo gets from the web server for this site.
  std::map<std::string, std::string> Environment() const;

 private:
  std::map<std::string, std::string> PostEnvironment(const std::string& body) const;
  std::string WithFormToken(const std::string& text, const std::map<std::string, std::string>& env) const;
  std::map<std::string, int32_t> logons_;
  bool autoTokens_ = true;
  std::vector<std::pair<std::string, std::string>> iniEntries_;  // "section/key" -> value, in order
  RunResult Answered(RunResult result) const;
  // "diary/ID/NAME" -> the page file of the last answer that led to that user's NAME.
  // Tests post from several threads at once.
  mutable std::mutex lastPagesMutex_;
  mutable std::map<std::string, std::string> lastPages_;
  std::string Resolved(const std::string& relative) const;
  void WriteIni();
};

// A new form token issued to a user of the site whose diary folder is given (ending
// with "/"), as the user's form would carry one.
std::string IssueFormTokenIn(const std::string& diaryPath, const std::string& userIdText);

// Little-endian encoding of 32-bit ids, as in participants and membership files.
std::string EncodeIds(const std::vector<int32_t>& ids);
// A 112-byte user (or alpha) record.
std::string UserRecord(const std::string& name, const std::string& logon, int32_t id, bool mark, bool hidden);
