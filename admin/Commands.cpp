/*
 * Carries out the commands of the diary's administration tool. The table at the end ties each
 * command word and its verbs to accepted options, help text and a handler, and RunAdmin hands that
 * table to RunCommandLine. A handler that changes a site checks its options, opens the site its
 * ini file describes, takes the admin folder's lock, loads the records, and refuses a bad request
 * before it writes. Users and groups sit in vectors where the position fixes the id, so a removed
 * record is flagged and kept. Refusals are thrown as UsageError or AdminError.
 */
#include "admin/Commands.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "admin/AdminFiles.h"
#include "admin/CommandLine.h"
#include "admin/ListJson.h"
#include "admin/Maintenance.h"
#include "admin/Names.h"
#include "admin/Passwords.h"
#include "admin/Privileges.h"
#include "admin/Site.h"
#include "admin/SiteFiles.h"
#include "admin/WebFolders.h"
#include "base/Ascii.h"
#include "base/Digest.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/UniqueFd.h"
#include "orvo/lock/MonitorTransport.h"
#include "orvo/store/FeedAddresses.h"
#include "orvo/store/TimeZones.h"

namespace fs = std::filesystem;

namespace {

// An empty path stays empty, so callers can still test for "not set" afterwards. The slash matters
// because file names are built by plain joining, such as DiaryPath + "7".
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// Works on the text of the path alone: ".." is folded away without following links. With /srv as
// the working folder, "a/../b/" becomes "/srv/b/". An empty path comes back empty and so keeps
// meaning "not given".
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ignored;
  const bool folder = path.back() == '/';
  std::string result = fs::absolute(path, ignored).lexically_normal().string();
  if (folder) result = WithSlash(result);
  return result;
}

// stat follows symbolic links, so a link to a folder counts as one. A failure of any kind, a
// missing path or a forbidden one, reads as "no folder".
bool IsFolder(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- input checks ----

void CheckDisplayName(const std::string& name, const std::string& what) {
  // Refused first because front() and back() below need at least one character.
  if (name.empty()) throw AdminError("The " + what + " is empty");
  // The limit counts bytes, not letters: a letter that UTF-8 writes in two bytes uses up two of
  // them.
  if (name.size() > MaxNameLength)
    throw AdminError("The " + what + " \"" + name + "\" is longer than " + std::to_string(MaxNameLength) + " bytes");
  CheckNameCharacters(name, what);
  if (name.front() == ' ' || name.back() == ' ')
    throw AdminError("The " + what + " \"" + name + "\" begins or ends with a blank");
}

void CheckLogon(const std::string& logon) {
  if (logon.empty()) throw AdminError("The logon is empty");
  if (logon.size() > MaxLogonLength)
    throw AdminError("The logon \"" + logon + "\" is longer than " + std::to_string(MaxLogonLength) + " characters");
  // The logon is the web server's user name: no ":" (password file), no blanks.
  for (char c : logon) {
    // The ranges are spelled out, so the locale has no say. Each byte of a non-ASCII UTF-8 letter
    // fails every comparison, and the logon is refused.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-' || c == '@';
    if (!ok)
      throw AdminError("The logon \"" + logon + "\" may hold only letters, digits and . _ - @");
  }
  // The loop above lets "-" through in any place, so the first one needs its own test: "anna-b"
  // passes, "-anna" does not.
  if (logon.front() == '-') throw AdminError("The logon \"" + logon + "\" begins with \"-\"");
}

// Accepts an optional "-" and digits, nothing else: no blanks, no "+". Leading zeros are allowed,
// so "007" gives 7. The result is empty for anything that is no 32-bit number, which callers turn
// into their own message.
std::optional<int32_t> ParseId(const std::string& text) {
  // Eleven characters are just enough for "-2147483648". The bound also keeps std::stoll below
  // from throwing, since eleven characters cannot overflow a long long.
  if (text.empty() || text.size() > 11) return std::nullopt;
  const size_t digits = text[0] == '-' ? 1 : 0;
  // The first test catches a lone "-": its size 1 equals digits, so no digit follows.
  if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos) return std::nullopt;
  const long long value = std::stoll(text);
  // Ten digits can still be too many: "4294967296" passes the tests above and is refused here.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// A whole number that fits a participant id ("--id one" and "--id 99999999999" do not).
void UserIdValue(const std::string& option, const std::string& value) {
  // Only the form is checked, as no site is open yet. "0" and "-5" pass here and are refused by
  // FindUser, which knows how many users there are.
  if (!ParseId(value)) throw UsageError(option + " takes a user id (a whole number), not \"" + value + "\"");
}

// Differs from UserIdValue only in its message: negative numbers are meaningful here, because
// groups have negative ids.
void ParticipantIdValue(const std::string& option, const std::string& value) {
  if (!ParseId(value)) throw UsageError(option + " takes a participant id (a whole number), not \"" + value + "\"");
}

// A list of ids as the views take it: numbers separated by commas.
void IdListValue(const std::string& option, const std::string& value) {
  // Walks the text piece by piece. For "3,7" the first round takes "3" and moves from to 2, the
  // second finds no more comma, takes "7" and returns. Whether the ids exist is not looked at.
  size_t from = 0;
  for (;;) {
    // find gives npos when no comma is left; min turns that into the end of the text, so the last
    // piece needs no special case.
    const size_t comma = std::min(value.find(',', from), value.size());
    // An empty piece is no id, so "", "3," and "3,,7" are all refused.
    if (!ParseId(value.substr(from, comma - from)))
      throw UsageError(option + " takes ids separated by commas, not \"" + value + "\"");
    if (comma == value.size()) return;
    from = comma + 1;
  }
}

// ---- the site an ini file describes ----

std::string IniPathFrom(const Options& options) {
  // The first source that names a file wins: the option, then the environment, then the fixed
  // path. The file is not looked at here; OpenSite does that.
  if (auto ini = options.Get("ini")) return *ini;
  const char* fromEnvironment = std::getenv("ORVO_INI");
  // A variable that is set but empty counts as not set.
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return "/etc/orvo.ini";
}

// The trailing slash has to go first: parent_path of "/srv/diary/" is "/srv/diary", while the
// folder wanted is "/srv". The path must not be empty, since back() is called on it; callers make
// sure of that.
std::string ParentFolder(const std::string& path) {
  return fs::path(path.back() == '/' ? path.substr(0, path.size() - 1) : path).parent_path().string();
}

// Root acts only on settings, folders and files that the site's user cannot change.
void RequireSiteTrusted(const AdminSite& site) {
  // Asks whether the process is root now, so it has to run before WorkAsSiteOwner changes the
  // user.
  if (!RunningAsRoot()) return;
  // The parent folders are tested, not the admin and diary folders themselves: those may belong to
  // the site's user, as Init hands them over with --owner. Whoever can write the parent could put
  // another folder in their place.
  RequireTrustedByRoot(ParentFolder(site.AdminPath), "The folder holding the admin folder");
  RequireTrustedByRoot(ParentFolder(site.DiaryPath), "The folder holding the diary folder");
  if (!site.PasswordFile.empty()) {
    RequireTrustedByRoot(ParentFolder(site.PasswordFile), "The folder of the password file");
    // The file may not exist yet; then the check of its folder has to do.
    if (FileExists(site.PasswordFile)) RequireTrustedByRoot(site.PasswordFile, "The password file");
  }
  // The web root is optional. One that is not set, or not there, is passed over without an error.
  if (!site.WebRoot.empty() && IsFolder(site.WebRoot)) RequireTrustedByRoot(site.WebRoot, "The web root");
}

// Builds the site from its settings and refuses it unless both folders exist. The order counts:
// the ini file is checked before its values are read, and the paths it names are checked once they
// are known. The process keeps its user; OpenSiteAsOwner or the caller changes it.
AdminSite OpenSite(const Options& options) {
  AdminSite site;
  site.Ini = IniPathFrom(options);
  // Root reads its settings only from a file nobody else may change: they name the
  // programs it starts and the files it writes.
  RequireTrustedByRoot(site.Ini, "The settings file");
  // A link would lead the tool to another file than the one named.
  if (const UniqueFd ini(OpenForReadingAt(site.Ini, AtLink::Fail)); !ini.Valid()) {
    // The link case gets its own message because the cure differs: the file exists, but has to be
    // named by its real path, while the other message suggests creating a site.
    if (errno == ELOOP)
      throw AdminError("Cannot read " + site.Ini + ": " + OpenFailureReason(ELOOP) + " (name the file itself with --ini)");
    throw AdminError("Cannot read " + site.Ini + ": " + std::strerror(errno) + " (create a site with \"diaryadmin init\")");
  }
  // The default is empty, and WithSlash keeps it so; a missing key therefore ends in the "does not
  // name a folder" errors below.
  site.AdminPath = WithSlash(IniReadString(site.Ini, "paths", "Admin", ""));
  site.DiaryPath = WithSlash(IniReadString(site.Ini, "paths", "Orvo", ""));
  site.PasswordFile = IniReadString(site.Ini, "admin", "PasswordFile", "");
  site.WebRoot = IniReadString(site.Ini, "admin", "WebRoot", "");
  // Without a [ids] CounterFile line the counter file is the ini file itself. Init writes that
  // line and names a file in the admin folder.
  site.CounterFile = IniReadString(site.Ini, "ids", "CounterFile", site.Ini);
  if (site.AdminPath.empty() || !IsFolder(site.AdminPath))
    throw AdminError(site.Ini + ": [paths] Admin does not name a folder");
  if (site.DiaryPath.empty() || !IsFolder(site.DiaryPath))
    throw AdminError(site.Ini + ": [paths] Orvo does not name a folder");
  // Comes after the folder tests because ParentFolder cannot take an empty path.
  RequireSiteTrusted(site);
  return site;
}

// The site as above, and from here on this process acts as the site's owner.
AdminSite OpenSiteAsOwner(const Options& options) {
  // Opened before the change of user: the root checks inside OpenSite do nothing once the process
  // no longer runs as root.
  AdminSite site = OpenSite(options);
  WorkAsSiteOwner(site);
  return site;
}

// Creates DIARY/<id>, where a group's folder carries its negative id as name. A folder that is
// already there is accepted with its mode and owner untouched. UserAdd and GroupAdd rely on this:
// if saving the record failed after the folder was made, the next run gets the same id and finds
// the folder.
void MakeParticipantFolder(const AdminSite& site, int32_t id) {
  const std::string folder = site.DiaryPath + std::to_string(id);
  if (mkdir(folder.c_str(), 0755) != 0) {
    // EEXIST is also the answer when a plain file has that name, hence the second look.
    if (errno != EEXIST || !IsFolder(folder)) throw AdminError("Cannot create " + folder + ": " + std::strerror(errno));
    return;
  }
  // mkdir cuts its mode by the umask: with umask 077 the folder would come out as 0700. chmod is
  // not cut and sets 0755.
  chmod(folder.c_str(), 0755);
  HandOver(folder, site.DiaryPath, false);
}

// ---- users ----

// The command line names one user, by a number or a logon; checked before the site is read.
void CheckUserNamed(const Options& options) {
  // Once this returns, exactly one of the two options is present. FindUser depends on that, as it
  // reads the logon without testing for it.
  if (!options.Has("id") && !options.Has("logon")) throw UsageError("name the user with --id N or --logon L");
  if (options.Has("id") && options.Has("logon")) throw UsageError("--id and --logon both name the user: give one");
}

// Finds by position or by logon. User 3 is users[2], because ids are handed out in order and
// records stay in the list. The reference points into the vector, so it is lost as soon as the
// vector grows.
UserEntry& FindUser(std::vector<UserEntry>& users, const Options& options) {
  if (auto idText = options.Get("id")) {
    const auto id = ParseId(*idText);
    // The lower bound is tested before the cast, since a negative id turned into size_t would be a
    // huge number.
    if (!id || *id < 1 || static_cast<size_t>(*id) > users.size()) throw AdminError("There is no user " + *idText);
    return users[static_cast<size_t>(*id - 1)];
  }
  // Removed users are skipped here, because their logon is free again and may belong to a newer
  // user. An id, by contrast, still leads to the removed record.
  const std::string logon = *options.Get("logon");
  for (UserEntry& user : users)
    if (!user.Removed && EqualIgnoringAsciiCase(user.Logon, logon)) return user;
  throw AdminError("There is no user with the logon \"" + logon + "\"");
}

std::string UserLabel(const UserEntry& user) { return "user " + std::to_string(user.Id) + " (" + user.Logon + ")"; }

// Needed after FindUser, which returns a removed record when it is asked for by id.
void RefuseRemovedUser(const UserEntry& user) {
  if (user.Removed) throw AdminError("User " + std::to_string(user.Id) + " was removed; removed users stay removed");
}

// except is the id of the user who may keep the logon; a new user passes 0, which is no user's id.
// Hidden users still hold their logon, removed ones do not. Case is ignored, so "Anna" clashes
// with "anna".
void CheckLogonFree(const std::vector<UserEntry>& users, const std::string& logon, int32_t except) {
  for (const UserEntry& other : users) {
    if (other.Id == except || other.Removed) continue;
    if (EqualIgnoringAsciiCase(other.Logon, logon))
      throw AdminError("The logon \"" + logon + "\" is taken by user " + std::to_string(other.Id) +
                       (other.Hidden ? " (hidden)" : ""));
  }
}

// Throws when the site names no password file. Commands that can do without one, such as
// UserRemove and UserState, test site.PasswordFile before they call this.
PasswordFile LoadPasswords(const AdminSite& site) {
  if (site.PasswordFile.empty())
    throw AdminError(site.Ini + ": [admin] PasswordFile is not set; passwords have nowhere to go");
  PasswordFile passwords(site.PasswordFile);
  passwords.Load();
  return passwords;
}

void SavePasswords(const AdminSite& site, const PasswordFile& passwords) {
  // Root: the password file is root's, readable by the web server's group.
  RootStep passwordFile;
  // The RootStep above lives to the end of the function, so it covers both the save and the
  // hand-over.
  passwords.Save();
  HandOver(passwords.Path(), site.DiaryPath, true);
}

void CheckPasswordWay(const Options& options) {
  // Each Has counts as 0 or 1. A sum of 0 is fine: ObtainPassword then asks on the terminal.
  const int ways = options.Has("password-stdin") + options.Has("generate-password") + options.Has("no-password");
  if (ways > 1) throw UsageError("choose one of --password-stdin, --generate-password, --no-password");
}

// The new password by the option the command line chose; empty with --no-password.
std::string ObtainPassword(const Options& options, const std::string& logon, std::istream& in, std::ostream& out) {
  // Returns before ValidatePassword, so the empty text is a deliberate "no password". UserAdd
  // tests for it and then stores no hash.
  if (options.Has("no-password")) return "";
  std::string password;
  if (options.Has("password-stdin")) {
    password = ReadPasswordLine(in);
  } else if (options.Has("generate-password")) {
    password = GeneratePassword();
    out << "Password for " << logon << ": " << password << "\n";
  } else {
    // Root: the terminal belongs to whoever logged in, not to the site's owner.
    RootStep terminal;
    // The RootStep ends with this branch, so the password is validated as the ordinary user again.
    password = ReadPasswordFromTerminal(logon);
  }
  // One check for all three sources; a generated password has to pass it as well.
  ValidatePassword(password);
  return password;
}

// Checks, loads and hashes first, then writes in a fixed order: folder, user record, folder rules,
// password. A failure before MakeParticipantFolder leaves the site as it was.
int UserAdd(const Call& call) {
  const Options& options = call.Given;
  const std::string logon = options.Require("logon");
  const std::string name = options.Require("name");
  CheckPasswordWay(options);
  CheckLogon(logon);
  CheckDisplayName(name, "name");
  const AdminSite site = OpenSiteAsOwner(options);
  // Taken before the users are loaded. Without it two runs could both read three users and both
  // hand out id 4.
  AdminLock lock(site.AdminPath);
  AdminStore store(site.AdminPath);
  std::vector<UserEntry> users = store.LoadUsers();
  // The 0 exempts nobody, as user ids begin at 1.
  CheckLogonFree(users, logon, 0);
  CheckUserNameFree(users, name, 0);
  // The new id is the size plus one and has to fit an int32_t; at INT32_MAX users that sum would
  // no longer do so.
  if (users.size() >= static_cast<size_t>(INT32_MAX)) throw AdminError("No user id is left");
  // Loaded before the password is asked for, so a site without a password file is refused while
  // nothing is written and nobody has typed anything.
  PasswordFile passwords = LoadPasswords(site);
  // Hash before anything is written: a refused password leaves no half-made user.
  const std::string password = ObtainPassword(options, logon, call.In, call.Out);
  const std::string hash = password.empty() ? "" : HashPassword(password);

  UserEntry user;
  // Removed users count too, as their records stay in the list. With three records, one of them
  // removed, the new user gets 4 and no old id comes back.
  user.Id = static_cast<int32_t>(users.size() + 1);
  user.Name = name;
  user.Logon = logon;
  // The folder precedes the record, so a saved user has a folder. The other way round, a failed
  // mkdir would leave a user without one.
  MakeParticipantFolder(site, user.Id);
  users.push_back(user);
  store.SaveUsers(users);
  WriteFolderRules(site.AdminPath, users);
  // The password comes last, so nobody logs in before the user is complete.
  passwords.Remove(logon);
  // The Remove above clears an entry the file may still hold under this logon. Without it,
  // --no-password would let an old hash count as the new user's password.
  if (!hash.empty()) passwords.Set(logon, hash);
  // Saved even when no hash was set, since the Remove alone may have changed the file.
  SavePasswords(site, passwords);
  call.Out << "Added user " << user.Id << " (" << logon << ", " << name << ")";
  if (hash.empty()) call.Out << " without a password: set one with \"diaryadmin user passwd\"";
  call.Out << "\n";
  return AdminExitOk;
}

// A site opened and under the tool's lock, with its administration files.
struct LockedSite {
  // Members are built in the order they are declared, and Lock and Store take their path from
  // Site, so Site has to stay first. The initialisers read the member Site because the parameter
  // has been moved from. Destruction runs backwards: Store goes before Lock.
  explicit LockedSite(AdminSite site) : Site(std::move(site)), Lock(Site.AdminPath), Store(Site.AdminPath) {}

  AdminSite Site;
  AdminLock Lock;
  AdminStore Store;
};

// The site opened as its owner and locked, its users loaded, the one the command line
// names found.
struct NamedUser : LockedSite {
  // The base locks the site before Users is loaded. User and Label each need the member before
  // them, so the order of the declarations below must not change. An unknown user makes FindUser
  // throw, which destroys the base and its lock again.
  explicit NamedUser(const Options& options)
      : LockedSite(OpenSiteAsOwner(options)),
        Users(Store.LoadUsers()),
        User(FindUser(Users, options)),
        Label(UserLabel(User)) {}

  std::vector<UserEntry> Users;
  // Points into Users of this same object: changing User and saving Users stores the change.
  // Adding to Users could leave the reference dangling, and a copy of the struct would still refer
  // to the first one's vector.
  UserEntry& User;
  // Made once when the user is found, so it keeps the logon as it was then.
  std::string Label;
};

int UserPasswd(const Call& call) {
  CheckUserNamed(call.Given);
  // The options are checked before the site is opened, so a contradictory command line fails
  // without taking the lock.
  CheckPasswordWay(call.Given);
  NamedUser named(call.Given);
  UserEntry& user = named.User;
  RefuseRemovedUser(user);
  // Loaded before the password is obtained, so a site without a password file fails before anybody
  // is asked to type one.
  PasswordFile passwords = LoadPasswords(named.Site);
  const std::string hash = HashPassword(ObtainPassword(call.Given, user.Logon, call.In, call.Out));
  passwords.Set(user.Logon, hash);
  // A new password does not let a hidden user in: the entry is locked again before it is saved.
  // UserState lifts the lock on "show".
  if (user.Hidden) passwords.Lock(user.Logon);
  SavePasswords(named.Site, passwords);
  call.Out << "Changed the password of " << named.Label << "\n";
  return AdminExitOk;
}

// Makes all checks against the loaded lists first and changes the record only afterwards. A
// refused name or logon therefore leaves both files as they were, even when the other of the two
// was fine.
int UserRename(const Call& call) {
  const Options& options = call.Given;
  CheckUserNamed(options);
  if (!options.Has("name") && !options.Has("new-logon")) throw UsageError("give --name NEW or --new-logon NEW");
  NamedUser named(options);
  std::vector<UserEntry>& users = named.Users;
  UserEntry& user = named.User;
  RefuseRemovedUser(user);
  const auto newName = options.Get("name");
  const auto newLogon = options.Get("new-logon");
  if (newName) CheckDisplayName(*newName, "name");
  // The user's own id is exempt, so keeping the name or changing only its case does not count as a
  // clash with itself.
  if (newName) CheckUserNameFree(users, *newName, user.Id);
  // Filled only for a new logon. Changing just the name neither needs nor touches the password
  // file, so it also works on a site without one.
  std::optional<PasswordFile> passwords;
  if (newLogon) {
    CheckLogon(*newLogon);
    CheckLogonFree(users, *newLogon, user.Id);
    passwords = LoadPasswords(named.Site);
    // The file may hold a logon that no user record has; taking it over would mix two logins. A
    // change of case only, "anna" to "Anna", is let through, since the entry found may be the
    // user's own.
    if (passwords->Has(*newLogon) && !EqualIgnoringAsciiCase(*newLogon, user.Logon))
      throw AdminError("The password file already holds \"" + *newLogon + "\"");
  }
  // Copied before the record is changed: the password file is still keyed by the old logon and
  // Rename needs both.
  const std::string oldLogon = user.Logon;
  if (newName) user.Name = *newName;
  if (newLogon) user.Logon = *newLogon;
  named.Store.SaveUsers(users);
  // Written anew because the rules tie each user's folder to the logon, which may just have
  // changed.
  WriteFolderRules(named.Site.AdminPath, users);
  if (passwords) {
    passwords->Rename(oldLogon, *newLogon);
    SavePasswords(named.Site, *passwords);
  }
  call.Out << "Renamed user " << user.Id << " to " << user.Logon << ", " << user.Name << "\n";
  return AdminExitOk;
}

// Takes id out of every membership file, and empties id's own.
void DropMemberships(AdminStore& store, int32_t id) {
  // Serves users and groups alike, as both are plain ids here. For id 7, a file listing 4 and 7 is
  // saved with 4 alone, and the file of 7 itself is emptied.
  for (int32_t owner : store.MembershipOwners()) {
    std::vector<int32_t> ids = store.LoadMembership(owner);
    // A differing size shows that something was taken out. Files that never listed the id, and an
    // own file that was empty already, are not rewritten.
    const size_t before = ids.size();
    std::erase(ids, id);
    if (owner == id) ids.clear();
    if (ids.size() != before) store.SaveMembership(owner, ids);
  }
}

int UserRemove(const Call& call) {
  CheckUserNamed(call.Given);
  NamedUser named(call.Given);
  const AdminSite& site = named.Site;
  UserEntry& user = named.User;
  // Tested here with its own wording: removing twice is an error, and no file has been touched
  // yet.
  if (user.Removed) throw AdminError(named.Label + " is already removed");
  // Logins stop first; the record stays so that ids are never handed out twice
  // and entries that name the user keep their meaning.
  if (!site.PasswordFile.empty()) {
    PasswordFile passwords = LoadPasswords(site);
    // The file is rewritten only when Remove reports a change, so a user who never had a password
    // costs no save.
    if (passwords.Remove(user.Logon)) SavePasswords(site, passwords);
  }
  // A removed user is hidden too. List looks at Removed first, so the record shows as "removed"
  // and not as "hidden".
  user.Hidden = true;
  user.Removed = true;
  named.Store.SaveUsers(named.Users);
  WriteFolderRules(site.AdminPath, named.Users);
  DropMemberships(named.Store, user.Id);
  const int32_t revoked = RevokeFeedAddressesOf(site.AdminPath, user.Id);
  call.Out << "Removed " << named.Label << ": hidden, no login, no memberships";
  if (revoked > 0) call.Out << ", " << revoked << " secret feed addresses revoked";
  call.Out << "; the id stays used\n";
  return AdminExitOk;
}

// hide, show, mark, unmark.
int UserState(const Call& call) {
  // One handler for four verbs, each setting one flag to a fixed value, so repeating a command
  // gives the same record. The verb comes from the command table; a new verb there needs a line
  // here, or the command would save an unchanged record and still report success.
  CheckUserNamed(call.Given);
  NamedUser named(call.Given);
  const std::string& verb = call.Verb;
  UserEntry& user = named.User;
  RefuseRemovedUser(user);
  if (verb == "hide") user.Hidden = true;
  if (verb == "show") user.Hidden = false;
  if (verb == "mark") user.Marked = true;
  if (verb == "unmark") user.Marked = false;
  // Runs after the flag is changed in memory but before anything is saved, so a clash with another
  // user's logon leaves the files alone.
  if (verb == "show") CheckLogonFree(named.Users, user.Logon, user.Id);
  // A hidden user no longer logs in at the web server either; showing lets them in again.
  if ((verb == "hide" || verb == "show") && !named.Site.PasswordFile.empty()) {
    PasswordFile passwords = LoadPasswords(named.Site);
    // Remembered so that the file is saved only if the lock really changed: hiding a user whose
    // entry is already locked writes nothing to it.
    const bool wasLocked = passwords.IsLocked(user.Logon);
    if (user.Hidden) passwords.Lock(user.Logon);
    else passwords.Unlock(user.Logon);
    if (passwords.IsLocked(user.Logon) != wasLocked) SavePasswords(named.Site, passwords);
  }
  named.Store.SaveUsers(named.Users);
  call.Out << "User " << user.Id << " (" << user.Logon << ") is now " << (user.Hidden ? "hidden" : "visible")
           << (user.Marked ? " and marked" : "") << "\n";
  return AdminExitOk;
}

// ---- groups ----

GroupEntry& FindGroup(std::vector<GroupEntry>& groups, const std::string& idText) {
  // Takes a name or an id as text and returns a reference into groups, valid while the vector does
  // not grow. Whether the group was removed is not tested here; NamedGroup does that itself.
  const auto id = GroupIdFromText(groups, idText);
  // Groups are numbered from 1, and the first one has the id -268435455. The 0 stands for "not
  // found" and fails the range test below, so both kinds of failure share one message.
  const int32_t number = id ? GroupNumberOf(*id) : 0;
  if (number < 1 || static_cast<size_t>(number) > groups.size())
    throw AdminError("There is no group " + idText + " (name a group by its name or its negative id; see \"diaryadmin list\")");
  return groups[static_cast<size_t>(number - 1)];
}

// Follows UserAdd without the login part: lock, load, check the name, make the folder, save the
// record. No password or folder rules are involved, since groups have no logon.
int GroupAdd(const Call& call) {
  const Options& options = call.Given;
  const std::string name = options.Require("name");
  CheckDisplayName(name, "group name");
  const AdminSite site = OpenSiteAsOwner(options);
  AdminLock lock(site.AdminPath);
  AdminStore store(site.AdminPath);
  std::vector<GroupEntry> groups = store.LoadGroups();
  CheckGroupNameFree(groups, name, 0);
  if (groups.size() >= static_cast<size_t>(MaxGroupNumber)) throw AdminError("No group number is left");
  GroupEntry group;
  // Removed groups still count, so a number is not given out twice. Id() is derived from the
  // number, which therefore has to be set before MakeParticipantFolder asks for the id.
  group.Number = static_cast<int32_t>(groups.size() + 1);
  group.Name = name;
  MakeParticipantFolder(site, group.Id());
  groups.push_back(group);
  store.SaveGroups(groups);
  call.Out << "Added group " << group.Id() << " (" << name << ")\n";
  return AdminExitOk;
}

// The site opened as its owner and locked, its groups loaded, the one --id names found
// (not removed).
struct NamedGroup : LockedSite {
  // Built in the same order as NamedUser: site and lock, groups, the group, its label.
  explicit NamedGroup(const Options& options)
      : LockedSite(OpenSiteAsOwner(options)),
        Groups(Store.LoadGroups()),
        Group(FindGroup(Groups, options.Require("id"))),
        Label("group " + std::to_string(Group.Id()) + " (" + Group.Name + ")") {
    // Tested in the body because the message needs Label. A throw here destroys the members and
    // the base, so the lock does not outlive the refusal.
    if (Group.Removed) throw AdminError(Label + " was removed; removed groups stay removed");
  }

  std::vector<GroupEntry> Groups;
  // Refers into Groups above, with the same limits as NamedUser's User: do not add to Groups while
  // it is in use.
  GroupEntry& Group;
  std::string Label;
};

int GroupRename(const Call& call) {
  const std::string name = call.Given.Require("name");
  NamedGroup named(call.Given);
  GroupEntry& group = named.Group;
  // A copy, because group.Name is overwritten before the closing message names both.
  const std::string oldName = group.Name;
  CheckDisplayName(name, "group name");
  // Groups are exempted by their number, not by the negative id, so a group may keep its own name
  // or change its case.
  CheckGroupNameFree(named.Groups, name, group.Number);
  group.Name = name;
  named.Store.SaveGroups(named.Groups);
  call.Out << "Renamed group " << group.Id() << " from \"" << oldName << "\" to \"" << group.Name << "\"\n";
  return AdminExitOk;
}

// hide, show, mark, unmark, remove.
int GroupState(const Call& call) {
  NamedGroup named(call.Given);
  const std::string& verb = call.Verb;
  GroupEntry& group = named.Group;
  // Both flags are set, as with a removed user. A removed group cannot come back through "show",
  // since NamedGroup refuses it.
  if (verb == "remove") group.Hidden = group.Removed = true;
  if (verb == "hide") group.Hidden = true;
  if (verb == "show") group.Hidden = false;
  if (verb == "mark") group.Marked = true;
  if (verb == "unmark") group.Marked = false;
  named.Store.SaveGroups(named.Groups);
  if (verb == "remove") {
    // Comes after the group is saved as removed. DropMemberships takes the negative id just like a
    // user's.
    DropMemberships(named.Store, group.Id());
    call.Out << "Removed " << named.Label << ": hidden, no memberships; the id stays used\n";
    return AdminExitOk;
  }
  call.Out << "Group " << group.Id() << " (" << group.Name << ") is now " << (group.Hidden ? "hidden" : "visible")
           << (group.Marked ? " and marked" : "") << "\n";
  return AdminExitOk;
}

// ---- memberships ----

// A participant id that names an existing, not removed user or group.
int32_t CheckParticipant(const std::vector<UserEntry>& users, const std::vector<GroupEntry>& groups,
                         const std::string& text) {
  // The sign tells the kinds apart: positive ids are users, negative ones groups, and 0 is
  // neither. Both are then checked by position against their list.
  const auto id = ParseId(text);
  if (!id || *id == 0) throw AdminError("\"" + text + "\" is no participant id");
  if (*id > 0) {
    if (static_cast<size_t>(*id) > users.size()) throw AdminError("There is no user " + text);
    if (users[static_cast<size_t>(*id - 1)].Removed) throw AdminError("User " + text + " was removed");
    return *id;
  }
  // Turns the negative id into the group's number, which starts at 1; a negative id outside the
  // group range must fail the test below.
  const int32_t number = GroupNumberOf(*id);
  if (number < 1 || static_cast<size_t>(number) > groups.size()) throw AdminError("There is no group " + text);
  if (groups[static_cast<size_t>(number - 1)].Removed) throw AdminError("Group " + text + " was removed");
  return *id;
}

int32_t UserIdFromText(const std::vector<UserEntry>& users, const std::string& text) {
  // Numbers win over logons: CheckLogon allows a logon of digits only, and "42" still means user
  // 42. The id is not checked for existence here, so the caller passes it on to CheckParticipant.
  if (auto id = ParseId(text)) return *id;
  for (const UserEntry& user : users)
    if (!user.Removed && EqualIgnoringAsciiCase(user.Logon, text)) return user.Id;
  throw AdminError("There is no user with the logon \"" + text + "\"");
}

// Puts an id into membership files or takes it out, in one of two forms. The raw form changes one
// file, the pair form changes the user's and the group's. All ids are checked before the first
// file is written.
int Member(const Call& call) {
  const Options& options = call.Given;
  const std::string& verb = call.Verb;
  std::ostream& out = call.Out;
  const bool pairForm = options.Has("user") || options.Has("group");
  const bool rawForm = options.Has("of") || options.Has("id");
  // Equal means that both forms were begun or neither was; both cases are refused. "--user 4 --of
  // 3" has true on each side and fails here.
  if (pairForm == rawForm) throw UsageError("give either --of ID --id ID, or --user U --group G");
  // One option is enough to choose a form, so its partner may still be absent. Require is called
  // only to refuse that case, before the site is opened.
  for (const char* option : rawForm ? std::vector<const char*>{"of", "id"} : std::vector<const char*>{"user", "group"})
    options.Require(option);
  const AdminSite site = OpenSiteAsOwner(options);
  AdminLock lock(site.AdminPath);
  AdminStore store(site.AdminPath);
  const std::vector<UserEntry> users = store.LoadUsers();
  const std::vector<GroupEntry> groups = store.LoadGroups();

  // (file owner, id to put in or take out)
  std::vector<std::pair<int32_t, int32_t>> changes;
  if (rawForm) {
    const int32_t of = CheckParticipant(users, groups, options.Require("of"));
    const int32_t id = CheckParticipant(users, groups, options.Require("id"));
    if (of == id) throw AdminError("A participant is not a member of itself");
    changes.push_back({of, id});
  } else {
    // The id is turned back into text so that CheckParticipant can do the existence and removal
    // checks with its own messages.
    const int32_t user = CheckParticipant(users, groups, std::to_string(UserIdFromText(users, options.Require("user"))));
    const std::string groupText = options.Require("group");
    const auto groupId = GroupIdFromText(groups, groupText);
    if (!groupId) throw AdminError("There is no group \"" + groupText + "\"");
    const int32_t group = CheckParticipant(users, groups, std::to_string(*groupId));
    // A negative number after --user passes the checks above if it names a group, so the sign has
    // to be tested as well.
    if (user < 0) throw AdminError("--user names a group");
    if (group > 0) throw AdminError("--group names a user");
    // The user sees the group's entries; the group's appointments check the user's diary.
    changes.push_back({user, group});
    // The pair goes in both directions. For user 4 and group -268435455, the file of 4 gets the
    // group and the file of the group gets 4.
    changes.push_back({group, user});
  }
  for (const auto& [owner, id] : changes) {
    std::vector<int32_t> ids = store.LoadMembership(owner);
    const bool present = std::find(ids.begin(), ids.end(), id) != ids.end();
    // Nothing is to be done when the id is there on "add" or absent on "remove". Each file is
    // judged alone, so a pair that was only half entered gets its missing half.
    if (present == (verb == "add")) {
      out << "Membership file of " << owner << (present ? " already lists " : " does not list ") << id
          << ": nothing changed\n";
      continue;
    }
    if (verb == "add" && !present) ids.push_back(id);
    // Takes out every occurrence, should the file list the id more than once.
    if (verb == "remove") std::erase(ids, id);
    store.SaveMembership(owner, ids);
    out << "Membership file of " << owner << " now lists:";
    if (ids.empty()) out << " nobody";
    for (int32_t member : ids) out << " " << member;
    out << "\n";
  }
  return AdminExitOk;
}

// ---- listing ----

int List(const Call& call) {
  const Options& options = call.Given;
  std::ostream& out = call.Out;
  const AdminSite site = OpenSiteAsOwner(options);
  const bool all = options.Has("all");
  AdminStore store(site.AdminPath);
  const auto users = store.LoadUsers();
  const auto groups = store.LoadGroups();
  PasswordFile passwords(site.PasswordFile);
  if (!site.PasswordFile.empty()) passwords.Load();
  if (options.Has("json")) {
    // Both lambdas hold references to store and passwords, so sources must not be used beyond this
    // function.
    const ListSources sources{[&](int32_t id) { return store.LoadMembership(id); },
                               [&](const std::string& logon) { return passwords.Has(logon); }};
    WriteListJson(users, groups, sources, all, out);
    return AdminExitOk;
  }
  // Joins a membership file into one column, such as "3,7". An empty list prints as "-", which
  // keeps the column filled for scripts that split at blanks or tabs.
  auto members = [&](int32_t id) {
    std::string text;
    for (int32_t member : store.LoadMembership(id)) {
      if (!text.empty()) text += ',';
      text += std::to_string(member);
    }
    return text.empty() ? std::string("-") : text;
  };
  out << "Users (id, logon, name, state, related ids):\n";
  for (const UserEntry& u : users) {
    if (u.Removed && !all) continue;
    // Removed comes first because UserRemove sets Hidden as well; asked the other way round,
    // removed users would show as hidden.
    std::string state = u.Removed ? "removed" : u.Hidden ? "hidden" : "visible";
    if (u.Marked) state += ",marked";
    // Left out for removed users: they have no login by design, so the remark would tell nothing.
    if (!u.Removed && !passwords.Has(u.Logon)) state += ",no-password";
    out << "  " << u.Id << "\t" << u.Logon << "\t" << u.Name << "\t" << state << "\t" << members(u.Id) << "\n";
  }
  out << "Groups (id, name, state, related ids):\n";
  for (const GroupEntry& g : groups) {
    if (g.Removed && !all) continue;
    std::string state = g.Removed ? "removed" : g.Hidden ? "hidden" : "visible";
    if (g.Marked) state += ",marked";
    out << "  " << g.Id() << "\t" << g.Name << "\t" << state << "\t" << members(g.Id()) << "\n";
  }
  return AdminExitOk;
}

// ---- sites ----

std::string BesideThisProgram(const std::string& name) {
  // Builds the path of a neighbour of the running program: from /usr/bin/diaryadmin and "diarymon"
  // it makes /usr/bin/diarymon. If the link cannot be read the bare name is returned, which Init
  // then makes absolute from the working folder.
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return name;
  // readlink writes no closing zero, so the text is built from the length it returned.
  const std::string self(buffer, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + name;
}

// Also accepts a folder that exists and sets its mode anew. Only the last folder of the path gets
// the mode; parents created on the way keep the one the umask left them.
void MakeFolders(const std::string& path, mode_t mode) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error || !IsFolder(path)) throw AdminError("Cannot create the folder " + path + ": " + error.message());
  if (chmod(path.c_str(), mode) != 0) throw AdminError("Cannot set the mode of " + path + ": " + std::strerror(errno));
}

// The site files folder a command line names (init: else the installed one), checked
// to hold every file orvo needs before anything is written.
std::string SiteFilesFolder(const std::optional<std::string>& given, bool withWebRoot) {
  // Without --site-files the folder fixed when the program was built is used. Problems are
  // UsageErrors, because the exit status for incomplete site files is that of a wrong command
  // line.
  const std::string folder = Absolute(WithSlash(given.value_or(ORVO_SITE_FILES)));
  const std::string hint = given ? "" : " (give --site-files DIR: the folder holding the diary's templates)";
  if (!IsFolder(folder)) throw UsageError("the site files folder " + folder + " does not exist" + hint);
  // withWebRoot is part of the question because a site without a web root does not need the files
  // meant for it.
  const std::vector<std::string> missing = MissingSiteFiles(folder, withWebRoot);
  if (missing.empty()) return folder;
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  throw UsageError("the site files folder " + folder + " lacks " + names +
                    ": a site without them cannot show its pages" + hint);
}

const char* const ServerTypes[] = {"IIS", "SuiteSpot", "Domino", "WebSite"};

void ServerTypeValue(const std::string&, const std::string& value) {
  // value is a std::string, so the texts are compared, not the pointers. Case counts: "iis" is
  // refused.
  if (std::find(std::begin(ServerTypes), std::end(ServerTypes), value) == std::end(ServerTypes))
    throw UsageError("unknown server type \"" + value + "\" (IIS, SuiteSpot, Domino or WebSite)");
}

void TimeZoneValue(const std::string& option, const std::string& value) {
  if (!KnownZone(value))
    throw UsageError(option + " " + value + " is no zone of the tz database (for example Europe/Berlin)");
}

std::string ThisHostName() {
  char host[256] = {};
  // One byte less than the buffer is offered and the buffer starts as zeros, so even a name that
  // was cut short ends properly. A failed call or an empty name falls back to "localhost".
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
  return host;
}

// The domain part of every calendar entry's UID: a host-like name.
void CheckSiteName(const std::string& name) {
  // 253 is the longest name DNS allows. The characters are plain ASCII, so an underscore is
  // refused, and Init applies this to the machine's own host name as well as to a given one.
  const bool plain = !name.empty() && name.size() <= 253 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
  if (!plain)
    throw UsageError("--site-name takes a host-like name (letters, digits, \".\", \"-\"), not \"" + name + "\"");
}

// Sets up a new site. First the paths are worked out and every refusal that needs no writing is
// made; then folders, ini file, password file, counter, folder rules and site files follow in that
// order. The ini file's existence marks a site as set up, which is why a second Init refuses.
int Init(const Call& call) {
  const Options& options = call.Given;
  std::ostream& out = call.Out;
  const auto siteFolder = options.Get("site");
  // An option of its own beats the place below --site. With --site /srv/d and --diary /data/x, the
  // diary is /data/x/ and the admin folder /srv/d/admin/. With neither given the result is empty,
  // which is tested below.
  auto pick = [&](const char* option, const std::string& underSite) -> std::string {
    if (auto value = options.Get(option)) return Absolute(*value);
    if (siteFolder) return Absolute(WithSlash(*siteFolder) + underSite);
    return "";
  };
  AdminSite site;
  site.AdminPath = WithSlash(pick("admin", "admin/"));
  site.DiaryPath = WithSlash(pick("diary", "diary/"));
  // The machine's settings are root's (they name programs and files root acts on); the
  // entry counter, which orvo rewrites, is a file of its own in the admin folder.
  site.Ini = pick("ini", "orvo.ini");
  site.CounterFile = site.AdminPath + "counter.ini";
  site.PasswordFile = pick("passwd", "htpasswd");
  site.WebRoot = pick("root", "root/");
  // The web root alone may stay empty; the site then runs without one and no WebRoot line is
  // written.
  if (!site.WebRoot.empty()) site.WebRoot = WithSlash(site.WebRoot);
  if (site.AdminPath.empty() || site.DiaryPath.empty() || site.Ini.empty() || site.PasswordFile.empty())
    throw UsageError("give --site DIR, or all of --admin, --diary, --ini and --passwd");
  const std::string serverType = options.Get("server-type").value_or("WebSite");
  const std::string zone = options.Get("time-zone").value_or(ServerZoneName());
  const std::string siteName = options.Get("site-name").value_or(ThisHostName());
  CheckSiteName(siteName);
  const std::string monitor = Absolute(options.Get("monitor-program").value_or(BesideThisProgram("diarymon")));
  const std::string socket = Absolute(options.Get("socket").value_or(site.AdminPath + "diarymon.sock"));
  // Each of these paths becomes the value of one ini line. A line break inside would end that line
  // early and turn the rest into a setting of its own.
  for (const std::string& path : {site.AdminPath, site.DiaryPath, site.Ini, site.PasswordFile, site.WebRoot, monitor,
                                  socket})
    if (path.find_first_of("\r\n") != std::string::npos) throw UsageError("a path holds a line break");
  if (access(site.Ini.c_str(), F_OK) == 0) throw AdminError(site.Ini + " exists already: this site is set up");
  const std::string siteFiles = SiteFilesFolder(options.Get("site-files"), !site.WebRoot.empty());
  // Unix sockets allow only a short path, so the length problem is found now and not when the
  // monitor starts.
  if (const std::string problem = SocketPathProblem(socket); !problem.empty())
    throw AdminError("The monitor could not listen: " + problem + " (choose a shorter one with --socket)");

  std::optional<passwd> owner;
  if (auto ownerName = options.Get("owner")) {
    if (geteuid() != 0) throw AdminError("--owner needs root");
    const passwd* entry = getpwnam(ownerName->c_str());
    if (entry == nullptr) throw AdminError("There is no system user \"" + *ownerName + "\"");
    owner = *entry;
    // rfind with position 0 asks whether the ini path begins with the folder. As the folder ends
    // in "/", /srv/d/admin/orvo.ini is refused while /srv/d/admin2/orvo.ini is not.
    for (const std::string& folder : {site.AdminPath, site.DiaryPath})
      if (site.Ini.rfind(folder, 0) == 0)
        throw UsageError("--ini " + site.Ini + " lies in " + folder + ", which " + *ownerName +
                         " may write: root's settings belong outside it");
  }

  // The first step that writes; the tests above only read.
  if (siteFolder) MakeFolders(Absolute(*siteFolder), 0755);
  MakeFolders(site.AdminPath, 0750);
  MakeFolders(site.DiaryPath, 0755);
  if (!site.WebRoot.empty()) MakeFolders(site.WebRoot, 0755);
  const std::string iniFolder = fs::path(site.Ini).parent_path().string();
  // An existing folder is left as it is: MakeFolders would reset its mode, which is not wanted for
  // a shared place such as /etc.
  if (!IsFolder(iniFolder)) MakeFolders(iniFolder, 0755);
  if (owner) {
    // Only the two folders themselves change owner, not what they may already hold, and the web
    // root is not handed over here.
    for (const std::string& folder : {site.AdminPath, site.DiaryPath})
      if (chown(folder.c_str(), owner->pw_uid, owner->pw_gid) != 0)
        throw AdminError("Cannot hand " + folder + " to " + owner->pw_name + ": " + std::strerror(errno));
    // Asked only now, because the folder may have been created a few lines above.
    RequireTrustedByRoot(iniFolder, "The folder of the settings file");
  }

  // Sections and keys must match what OpenSite reads back, for instance [paths] Orvo for the diary
  // folder and [admin] PasswordFile.
  std::string ini;
  ini += "[paths]\nAdmin=" + site.AdminPath + "\nOrvo=" + site.DiaryPath + "\n";
  ini += "[server]\nType=" + serverType + "\n";
  ini += "[monitor]\nSocket=" + socket + "\nProgram=" + monitor + "\n";
  ini += "[security]\nRequireLogin=1\n";
  ini += "[ids]\nCounterFile=" + site.CounterFile + "\n";
  ini += "[site]\nTimeZone=" + zone + "\nName=" + siteName + "\n";
  ini += "[admin]\nPasswordFile=" + site.PasswordFile + "\n";
  if (!site.WebRoot.empty()) ini += "WebRoot=" + site.WebRoot + "\n";
  // Root's own file: the web server's user reads it and cannot change it.
  ReplaceFile(site.Ini, ini, 0644);
  // An existing password file is kept with its entries, mode and owner, so several setups may
  // point at one that is already in use.
  if (!FileExists(site.PasswordFile)) {
    ReplaceFile(site.PasswordFile, "", 0640);
    HandOver(site.PasswordFile, site.DiaryPath, true);
  }
  // What lies in the admin and diary folders is the owner's: made as the owner.
  if (owner) ActAsSiteOwner(owner->pw_uid, owner->pw_gid);
  // Written after the change of user, so the counter belongs to the owner. It starts at 0, as no
  // entry exists yet.
  ReplaceFile(site.CounterFile, "[ids]\nLastEntry=0\n", 0644);
  WriteFolderRules(site.AdminPath, {});
  out << "Created the site: orvo.ini " << site.Ini << ", admin folder " << site.AdminPath << ", diary folder "
      << site.DiaryPath << ", password file " << site.PasswordFile << "\n";
  out << "Time zone " << zone << (options.Has("time-zone") ? "" : " (this machine's; --time-zone sets another)")
      << ", site name " << siteName << (options.Has("site-name") ? "" : " (the host name; --site-name sets another)")
      << ": keep both once people subscribe to calendar feeds\n";
  // The true stands where SiteUpdate passes --force: a fresh site has no changes of its own that
  // would need keeping.
  for (const SiteFolderResult& folder : InstallSiteFiles(siteFiles, site, true))
    out << "Copied " << folder.Written + folder.Unchanged << " site files from " << siteFiles << " into "
        << folder.Folder << "\n";
  return AdminExitOk;
}

int SiteUpdate(const Call& call) {
  const Options& options = call.Given;
  std::ostream& out = call.Out;
  const std::string from = options.Require("from");
  // Not OpenSiteAsOwner: the source folder is examined first, with the rights the tool was started
  // with, and only then does the process become the owner.
  const AdminSite site = OpenSite(options);
  const std::string siteFiles = SiteFilesFolder(from, !site.WebRoot.empty());
  WorkAsSiteOwner(site);
  AdminLock lock(site.AdminPath);
  for (const SiteFolderResult& folder : InstallSiteFiles(siteFiles, site, options.Has("force"))) {
    out << "Site files in " << folder.Folder << ": " << folder.Written << " written, " << folder.Unchanged
        << " already up to date, " << folder.Kept.size() << " kept\n";
    // Files changed on this site are not overwritten without --force; each is named, so the
    // administrator can merge it by hand.
    for (const std::string& kept : folder.Kept)
      out << "Kept " << kept << ": changed on this site; --force replaces it\n";
  }
  // A site made before the folder rules existed gets them here.
  WriteFolderRules(site.AdminPath, AdminStore(site.AdminPath).LoadUsers());
  return AdminExitOk;
}

// ---- secret feed addresses ----

void PrintFeedAddress(const FeedAddress& address, const std::vector<UserEntry>& users, std::ostream& out) {
  // The address carries a bare user number. One outside the list is printed without a logon, since
  // using it as an index would read past the vector.
  const bool known = address.User >= 1 && static_cast<size_t>(address.User) <= users.size();
  out << address.Id << "  user " << address.User;
  if (known) out << " (" << users[static_cast<size_t>(address.User - 1)].Logon << ")";
  out << "  " << MaskedFeedAddressPath(address) << "  users " << address.UserIdList << ", groups "
      << address.GroupIdList << "  made " << address.Created << "\n";
}

// The site locked, its users loaded. Feed addresses are made as the tool runs and handed
// over to the diary folder's owner.
struct FeedSite : LockedSite {
  // Uses OpenSite, so the process stays the user that started it. FeedAdd therefore has to hand
  // over what it creates.
  explicit FeedSite(const Options& options) : LockedSite(OpenSite(options)), Users(Store.LoadUsers()) {}

  std::vector<UserEntry> Users;
};

int FeedAdd(const Call& call) {
  const Options& options = call.Given;
  // Checks the options, makes the address for one user, hands its files over and prints it. The
  // printed token is the only copy, as the file is named by its hash.
  CheckUserNamed(options);
  if (options.Has("group") && (options.Has("users") || options.Has("groups")))
    throw UsageError("--group and --users/--groups both choose the diaries: give one");
  FeedSite feeds(options);
  const AdminSite& site = feeds.Site;
  const UserEntry& user = FindUser(feeds.Users, options);
  const std::string label = UserLabel(user);
  RefuseRemovedUser(user);
  // A hidden user is refused outright, as the address would answer nothing until the user is shown
  // again.
  if (user.Hidden) throw AdminError(label + " is hidden: a hidden user's feed addresses do not answer");
  FeedAddress address;
  address.User = user.Id;
  // The default is the user's own diary and no group, where "0" means none.
  address.UserIdList = std::to_string(user.Id);
  address.GroupIdList = "0";
  if (const auto group = options.Get("group")) {
    std::vector<GroupEntry> groupEntries = feeds.Store.LoadGroups();
    address.UserIdList = "0";
    // --group takes a name or an id, while the lists of --users and --groups take ids only. The
    // user's own diary is not part of a group's address.
    address.GroupIdList = std::to_string(FindGroup(groupEntries, *group).Id());
  } else if (options.Has("users") || options.Has("groups")) {
    // Giving either list replaces the default. For user 4, "--users 3,7" yields users "3,7" and
    // groups "0"; the user's own diary is in it only if listed.
    address.UserIdList = options.Get("users").value_or("0"), address.GroupIdList = options.Get("groups").value_or("0");
  }
  const std::string token = CreateFeedAddress(site.AdminPath, address);
  HandOver(FeedAddressFolder(site.AdminPath), site.DiaryPath, false);
  // The file is found again by the digest of the token, which is why the token has to be at hand
  // here. Folder and file are handed over one by one, as the folder may just have been made.
  HandOver(FeedAddressFolder(site.AdminPath) + Sha256Digest(token) + ".ini", site.DiaryPath, false);
  call.Out << "Secret feed address of " << label << " (users " << address.UserIdList << ", groups "
           << address.GroupIdList << "):\n  " << FeedAddressPath(token) << "\n"
           << "Shown this once, kept only as a hash. Anyone who has it can read those diaries without a password;\n"
           << "put the server's address before it (https://HOST" << FeedAddressPath(token) << ").\n";
  return AdminExitOk;
}

int FeedList(const Call& call) {
  const Options& options = call.Given;
  // Naming a user is optional here, so CheckUserNamed is called just for the case where it must
  // refuse: both options at once.
  if (options.Has("id") && options.Has("logon")) CheckUserNamed(options);
  FeedSite feeds(options);
  const bool one = options.Has("id") || options.Has("logon");
  const auto addresses = one ? FeedAddressesOf(feeds.Site.AdminPath, FindUser(feeds.Users, options).Id)
                             : AllFeedAddresses(feeds.Site.AdminPath);
  for (const FeedAddress& address : addresses) PrintFeedAddress(address, feeds.Users, call.Out);
  if (addresses.empty()) call.Out << "No secret feed addresses.\n";
  return AdminExitOk;
}

int FeedRevoke(const Call& call) {
  const Options& options = call.Given;
  CheckUserNamed(options);
  // Refuses both at once as well as neither. Past this point a missing --all means that --address
  // is there, which the unguarded read below relies on.
  if (options.Has("address") == options.Has("all"))
    throw UsageError("name the address with --address ID (see \"diaryadmin feed list\"), or give --all");
  FeedSite feeds(options);
  const std::string& adminPath = feeds.Site.AdminPath;
  // Removed and hidden users are accepted on purpose of this command: taking an address away needs
  // no active user.
  const UserEntry& user = FindUser(feeds.Users, options);
  const std::string label = UserLabel(user);
  if (options.Has("all")) {
    // Having nothing to revoke is no error; the message then reports 0.
    const int32_t revoked = RevokeFeedAddressesOf(adminPath, user.Id);
    call.Out << "Revoked " << revoked << " secret feed addresses of " << label << "\n";
    return AdminExitOk;
  }
  const std::string id = *options.Get("address");
  // The user's id goes along with the address id, and a false result is reported as an error, so a
  // mistyped id does not pass for a success.
  if (!RevokeFeedAddress(adminPath, user.Id, id)) throw AdminError(label + " has no feed address " + id);
  call.Out << "Revoked the feed address " << id << " of " << label << "\n";
  return AdminExitOk;
}

// ---- looking after a site in use ----

int Backup(const Call& call) {
  // Made absolute before the site is opened, so a relative name means the folder the command was
  // started in.
  const std::string to = Absolute(call.Given.Require("to"));
  return BackupSite(OpenSiteAsOwner(call.Given), to, call.Out);
}

int Restore(const Call& call) {
  const std::string from = Absolute(call.Given.Require("from"));
  // What BackupSite, RestoreSite and CheckSite return becomes the exit status; these three
  // handlers add no message of their own.
  return RestoreSite(OpenSiteAsOwner(call.Given), from, call.Given.Has("force"), call.Out);
}

int Check(const Call& call) { return CheckSite(OpenSiteAsOwner(call.Given), call.Given.Has("repair"), call.Out); }

}  // namespace

const Tool& AdminTool() {
  // Built on the first call and kept until the program ends, so the reference stays valid. Rows
  // may share a word and differ in their verbs, as the "user" rows do; verbs in one row share one
  // handler, which tells them apart by call.Verb. A handler may read only options its row accepts,
  // so a new option needs an entry in .Accepts as well as in the help text.
  static const Tool tool = {
      .Name = "diaryadmin",
      .Summary = R"(The administration tool of the diary: creates a site and keeps its users, groups
and memberships. Every command except init finds the site through --ini FILE, else
the environment variable ORVO_INI, else /etc/orvo.ini. Passwords never come from the
command line.
)",
      .Sections =
          {
              {"Site",
               {
                   {.Word = "init",
                    .Accepts = {Valued("site"), Valued("server-type", ServerTypeValue), Valued("site-files"),
                                Valued("owner"), Valued("admin"), Valued("diary"), Valued("ini"), Valued("passwd"),
                                Valued("root"), Valued("monitor-program"), Valued("socket"),
                                Valued("time-zone", TimeZoneValue), Valued("site-name")},
                    .Forms = {{"--site DIR [--server-type TYPE] [--site-files DIR] [--owner USER]",
                               "[--admin DIR] [--diary DIR] [--ini FILE] [--passwd FILE] [--root DIR]",
                               "[--monitor-program FILE] [--socket FILE] [--time-zone ZONE] [--site-name NAME]"}},
                    .Help = R"(Creates DIR/admin/ (administration files), DIR/diary/ (served as /diary/),
DIR/root/ (web root), DIR/admin/orvo.ini and the empty password file
DIR/htpasswd. Without --site, --admin, --diary, --ini and --passwd are needed.
TYPE is IIS, SuiteSpot, Domino or WebSite (default; script /diary/orvo.cgi).
--site-files names the folder of templates, error pages and style sheets to
copy (its root/ subfolder into the web root); init refuses a folder that
lacks a file the diary needs. Default: the installed site files,
)" ORVO_SITE_FILES R"(
--owner hands the admin and diary folders to the web server's system user
(root only). --time-zone (default: this machine's zone) is the zone of the
diary's times in calendar feeds, a tz name such as Europe/Berlin; --site-name
(default: the host name) the domain of calendar entries' UIDs. Keep both once
people subscribe. Refuses a site whose orvo.ini exists.
The settings go to DIR/orvo.ini (root's when run by root), the entry counter
to DIR/admin/counter.ini. Every command that changes users rewrites
ADMIN/folder-groups, by which Apache serves each user's folder to that user
alone (lighttpd reads users.data itself).
)",
                    .Run = Init,
                    .FindsSite = false},
                   {.Word = "site",
                    .Verbs = {"update"},
                    .Accepts = {Required("from"), Flag("force")},
                    .Forms = {{"--from DIR [--force]"}},
                    .Help = R"(Copies the site files again (after an update of the templates) and rewrites
ADMIN/folder-groups. A file the site changed since it was installed is kept and
named; --force replaces it too. ADMIN/site-files.sha256 records what was
installed; on a site made without that record every file that differs from
DIR counts as changed.
)",
                    .Run = SiteUpdate},
               }},
              {"Users (name one with --id N or --logon L)",
               {
                   {.Word = "user",
                    .Verbs = {"add"},
                    .Accepts = {Required("logon"), Required("name"), Flag("password-stdin"), Flag("generate-password"),
                                Flag("no-password")},
                    .Forms = {{"--logon L --name \"Last, First\"",
                               "[--password-stdin | --generate-password | --no-password]"}},
                    .Help = R"(Adds user N (the next free id) and creates DIARY/N/. Without an option the
password is asked for twice on the terminal. --password-stdin reads one line
of standard input; --generate-password makes one and prints it once.
)",
                    .Run = UserAdd},
                   {.Word = "user",
                    .Verbs = {"passwd"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon"), Flag("password-stdin"),
                                Flag("generate-password")},
                    .Forms = {{"(--id N | --logon L) [--password-stdin | --generate-password]"}},
                    .Help = R"(Sets a new password, asked for as by user add. A hidden user stays locked out.
)",
                    .Run = UserPasswd},
                   {.Word = "user",
                    .Verbs = {"rename"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon"), Valued("name"), Valued("new-logon")},
                    .Forms = {{"(--id N | --logon L) [--name \"Last, First\"] [--new-logon L]"}},
                    .Help = R"(Changes the name, the logon or both; the password moves with the logon.
)",
                    .Run = UserRename},
                   {.Word = "user",
                    .Verbs = {"hide", "show", "mark", "unmark"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon")},
                    .Forms = {{"(--id N | --logon L)"}},
                    .Help = R"help(hide: left out of every list and locked out of the password file (the hash is
kept behind "!"), so the web server refuses the logon; show: the opposite;
mark: the lists show the name followed by " (S)"; unmark: the opposite.
)help",
                    .Run = UserState},
                   {.Word = "user",
                    .Verbs = {"remove"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon")},
                    .Forms = {{"(--id N | --logon L)"}},
                    .Help = R"(Ends the user for good: drops the login, hides the record, takes the id out
of every membership file. The record and folder stay, so the id is never
given again and old entries keep their participants; the logon is free again.
)",
                    .Run = UserRemove},
               }},
              {"Groups (G: the group's name, or its id; group ids are negative, e.g. -268435455\n"
               "for the first group)",
               {
                   {.Word = "group",
                    .Verbs = {"add"},
                    .Accepts = {Required("name")},
                    .Forms = {{"--name NAME"}},
                    .Help = R"(Adds group G (the next free id) and creates DIARY/G/.
)",
                    .Run = GroupAdd},
                   {.Word = "group",
                    .Verbs = {"rename"},
                    .Accepts = {Required("id"), Required("name")},
                    .Forms = {{"--id G --name NAME"}},
                    .Help = R"(Gives the group a new name; its id stays.
)",
                    .Run = GroupRename},
                   {.Word = "group",
                    .Verbs = {"hide", "show", "mark", "unmark", "remove"},
                    .Accepts = {Required("id")},
                    .Forms = {{"--id G"}},
                    .Help = R"(As for users; remove takes the group out of every membership file, and its
id is never given again.
)",
                    .Run = GroupState},
               }},
              {"Memberships (files ADMIN/<id>.data)",
               {
                   {.Word = "member",
                    .Verbs = {"add", "remove"},
                    .Accepts = {Valued("user"), Valued("group"), Valued("of", ParticipantIdValue),
                                Valued("id", ParticipantIdValue)},
                    .Forms = {{"--user U --group G"}, {"--of ID --id ID"}},
                    .Help = R"(U (user id or logon) belongs to group G (name or id): the user's file lists G
(the user's views show the group's entries) and the group's file lists U
(appointments of the group are checked against the user's diary).
--of ID --id ID puts ID into (or takes it out of) the membership file of ID
--of alone.
)",
                    .Run = Member},
               }},
              {"Secret feed addresses (/diary/feed/TOKEN.ics: read-only, no login; anyone who has\n"
               "one can read the diaries it shows)",
               {
                   {.Word = "feed",
                    .Verbs = {"add"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon"), Valued("group"),
                                Valued("users", IdListValue), Valued("groups", IdListValue)},
                    .Forms = {{"(--id N | --logon L) [--group G | --users LIST --groups LIST]"}},
                    .Help = R"(Makes an address for the user showing their own diary, a group, or the
diaries listed (ids separated by commas). Prints it once; the site keeps
only its SHA-256.
)",
                    .Run = FeedAdd},
                   {.Word = "feed",
                    .Verbs = {"list"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon")},
                    .Forms = {{"[--id N | --logon L]"}},
                    .Help = R"(Every address (or the user's), masked, with the id that revokes it.
)",
                    .Run = FeedList},
                   {.Word = "feed",
                    .Verbs = {"revoke"},
                    .Accepts = {Valued("id", UserIdValue), Valued("logon"), Valued("address"), Flag("all")},
                    .Forms = {{"(--id N | --logon L) (--address ID | --all)"}},
                    .Help = R"(The address stops working at once. Removing a user revokes theirs; a hidden
user's addresses answer nothing until the user is shown again.
)",
                    .Run = FeedRevoke},
               }},
              {"Listing",
               {
                   {.Word = "list",
                    .Accepts = {Flag("all"), Flag("json")},
                    .Forms = {{"[--all] [--json]"}},
                    .Help = R"(Users and groups with their state and related ids (--all: removed ones too;
--json: one JSON object {"users":[...],"groups":[...]} for scripts).
)",
                    .Run = List},
               }},
              {"Looking after a site in use (each under the diary's write lock)",
               {
                   {.Word = "backup",
                    .Accepts = {Required("to")},
                    .Forms = {{"--to FILE.tar.gz"}},
                    .Help = R"(orvo.ini with the entry counter, the password file, the admin folder and the
diary folder, in one archive (mode 0600: it holds the password hashes).
)",
                    .Run = Backup},
                   {.Word = "restore",
                    .Accepts = {Required("from"), Flag("force")},
                    .Forms = {{"--from FILE.tar.gz [--force]"}},
                    .Help = R"(Unpacks the backup beside the site, checks it, and only then puts it in the
site's place; on any failure the site stays exactly as it was. This machine's
settings stay; the entry counter and the [site] settings come from the
backup. Refused when the site has handed out entry ids the backup does not
know, unless --force.
)",
                    .Run = Restore},
                   {.Word = "check",
                    .Accepts = {Flag("repair")},
                    .Forms = {{"[--repair]"}},
                    .Help = R"(Prints the configuration, then every inconsistency of the store (marks
without texts and texts without marks, participants files naming someone
without a copy, an entry counter below an id in use, files the web server
would serve that it must not). --repair mends what is safe to mend.
)",
                    .Run = Check},
               }},
          },
      .Closing = R"(Exit status: 0 done; 1 refused or failed, with the reason on standard error;
2 wrong command line (also site files that lack a file the diary needs).
)",
      .CommandClosing = R"(Every command but init finds the site through --ini FILE, else ORVO_INI, else
/etc/orvo.ini. "diaryadmin --help" describes every command.
)",
  };
  return tool;
}

// Input and output come in as streams and reach the handlers through Call, so a caller can run a
// command on string streams and look at what it printed. The result is the exit status.
int RunAdmin(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err) {
  return RunCommandLine(AdminTool(), arguments, in, out, err);
}
