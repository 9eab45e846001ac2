/*
 * Keeps a user's form tokens in one text file, a line each, and lets a token carry one recorded
 * submission. Issuing appends a line; running a submission finds its line by hash, runs the action
 * and then writes into that line what the use led to. Both read the whole file, change the lines
 * in memory and write them back, so they hold the folder's lock throughout. The functions that
 * only look something up take no lock.
 */
#include "orvo/entries/FormTokens.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <cstdio>
#include <sstream>
#include <vector>

#include "base/Errors.h"
#include "base/FileLock.h"
#include "orvo/store/FileOps.h"

namespace {

constexpr size_t TokenLength = 32;
const char* const Hex = "0123456789abcdef";

std::string HexOf(const unsigned char* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += Hex[bytes[i] >> 4];
    text += Hex[bytes[i] & 15u];
  }
  return text;
}

// Held for the whole check, action and record, so that two sendings of one form cannot
// both find the token unused. Released when the outermost holder ends: the action run
// under it may write a page with a form, which issues a token of the same folder.
class FolderLock {
 public:
  // The path text is the key, so a nested holder must pass the same text to be recognised. The
  // first holder on a thread takes the file lock; deeper ones just count.
  explicit FolderLock(const std::string& path) : path_(path) {
    Held& held = HeldLocks()[path_];
    if (held.Depth++ > 0) return;
    try {
      held.Lock = FileLock::Take(path, FileLock::NoDeadline);
    } catch (const std::system_error& failure) {
      // A failed constructor gets no destructor call, so the entry is removed here; a count left
      // at 1 would make the next holder skip the lock. errno is set after the removal, right
      // before ThrowFileError, which is passed no code.
      HeldLocks().erase(path_);
      errno = failure.code().value();
      ThrowFileError("Cannot lock", path);
    }
  }
  ~FolderLock() {
    Held& held = HeldLocks()[path_];
    if (--held.Depth > 0) return;
    HeldLocks().erase(path_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  struct Held {
    std::optional<FileLock> Lock;
    int Depth = 0;
  };
  // Per thread: another thread (in a test) takes the lock through its own descriptor.
  static std::map<std::string, Held>& HeldLocks() {
    thread_local std::map<std::string, Held> locks;
    return locks;
  }
  std::string path_;
};

// One line of the token file. Fields are separated by one space; "-" stands for empty.
struct TokenLine {
  std::string Hash;
  int64_t Issued = 0;
  std::string ContentDigest;  // empty while unused
  TokenUse Use;
};

// The hyphen is escaped too, so that a value of just a hyphen is not read back as empty: 12-15 is
// stored as 12%2d15.
std::string EncodeField(const std::string& value) {
  if (value.empty()) return "-";
  std::string text;
  for (char c : value) {
    if (c == '%' || c == ' ' || c == '\n' || c == '\r' || c == '-')
      text += "%" + std::string{Hex[static_cast<unsigned char>(c) >> 4], Hex[c & 15]};
    else
      text += c;
  }
  return text;
}

std::string DecodeField(const std::string& text) {
  if (text == "-") return "";
  std::string value;
  for (size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two characters after it is kept as it stands. When stoi finds no
    // number it throws, and ParseLine rejects the line.
    if (text[i] == '%' && i + 2 < text.size()) {
      value += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      value += text[i];
    }
  }
  return value;
}

std::optional<TokenLine> ParseLine(const std::string& line) {
  std::istringstream in(line);
  TokenLine parsed;
  std::string issued, digest, location, view, notes;
  // All six fields must be there. The stream skips blanks, which is why an empty field is written
  // as a hyphen.
  if (!(in >> parsed.Hash >> issued >> digest >> location >> view >> notes)) return std::nullopt;
  try {
    parsed.Issued = std::stoll(issued);
    parsed.ContentDigest = DecodeField(digest);
    parsed.Use = {DecodeField(location), DecodeField(view), DecodeField(notes)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return parsed;
}

std::string LineText(const TokenLine& line) {
  return line.Hash + " " + std::to_string(line.Issued) + " " + EncodeField(line.ContentDigest) + " " +
         EncodeField(line.Use.Location) + " " + EncodeField(line.Use.EntryView) + " " +
         EncodeField(line.Use.ClashNotes) + "\n";
}

std::string TokenFile(const std::string& folder) { return folder + "formtokens.txt"; }

// The lines still kept at now, oldest first.
std::vector<TokenLine> ReadLines(const std::string& folder, int64_t now) {
  std::vector<TokenLine> lines;
  for (const std::string& text : OpenForReading(TokenFile(folder)).value_or(std::vector<std::string>{})) {
    auto line = ParseLine(text);
    // Unreadable and outdated lines are left out here, so the next WriteLines removes them from
    // the file.
    if (line && line->Issued + FormTokenKeptSeconds >= now) lines.push_back(std::move(*line));
  }
  return lines;
}

void WriteLines(FileCache& files, const std::string& folder, const std::vector<TokenLine>& lines) {
  // Relies on the lines being oldest first: 1003 lines lose the first 3. The comparison keeps the
  // unsigned subtraction from wrapping.
  const size_t drop = lines.size() > RememberedFormTokens ? lines.size() - RememberedFormTokens : 0;
  std::string text;
  for (size_t i = drop; i < lines.size(); ++i) text += LineText(lines[i]);
  files.WriteFileAtomic(TokenFile(folder), text);
}

// Returns a pointer into lines, valid only until that vector is refilled or grows.
TokenLine* FindLine(std::vector<TokenLine>& lines, const std::string& token) {
  const std::string hash = FormTokenDigest(token);
  for (TokenLine& line : lines) {
    if (line.Hash == hash) return &line;
  }
  return nullptr;
}

// A token issued at 1000 is accepted up to and including 87400; after that it is Expired while its
// line is kept, then NotIssued.
std::optional<TokenRefusal> Refusal(const TokenLine* line, const std::string& token, int64_t now) {
  if (token.empty()) return TokenRefusal::Missing;
  if (line == nullptr) return TokenRefusal::NotIssued;
  if (line->Issued + FormTokenLifetimeSeconds < now) return TokenRefusal::Expired;
  return std::nullopt;
}

}  // namespace

std::string NewFormToken() {
  unsigned char bytes[TokenLength / 2];
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop goes on after those already
  // filled.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw DiaryError("The system's random source failed");
    got += static_cast<size_t>(n);
  }
  return HexOf(bytes, sizeof bytes);
}

bool IsFormToken(const std::string& text) {
  return text.size() == TokenLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string FormTokenDigest(const std::string& text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
  unsigned char digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return HexOf(digest, sizeof digest);
}

std::string IssueFormToken(FileCache& files, const std::string& folder, int64_t now) {
  const std::string token = NewFormToken();
  // Held from reading to writing: otherwise two issues at once could each write back a list
  // lacking the other's token.
  FolderLock lock(folder + "formtokens.lock");
  std::vector<TokenLine> lines = ReadLines(folder, now);
  TokenLine line;
  line.Hash = FormTokenDigest(token);
  line.Issued = now;
  lines.push_back(std::move(line));
  WriteLines(files, folder, lines);
  return token;
}

// A used token still passes here; RunWithFormToken decides about earlier use.
std::optional<TokenRefusal> CheckFormToken(const std::string& folder, const std::string& token, int64_t now) {
  if (token.empty()) return TokenRefusal::Missing;
  if (!IsFormToken(token)) return TokenRefusal::NotIssued;
  std::vector<TokenLine> lines = ReadLines(folder, now);
  return Refusal(FindLine(lines, token), token, now);
}

TokenRun RunWithFormToken(FileCache& files, const std::string& folder, const std::string& userPagePrefix,
                          const FormSubmission& submission, int64_t now,
                          const std::function<Answer(TokenUse&)>& action) {
  TokenRun run;
  if (!IsFormToken(submission.Token)) {
    run.Result = TokenRun::Outcome::Refused;
    run.Refusal = submission.Token.empty() ? TokenRefusal::Missing : TokenRefusal::NotIssued;
    return run;
  }
  FolderLock lock(folder + "formtokens.lock");
  std::vector<TokenLine> lines = ReadLines(folder, now);
  TokenLine* line = FindLine(lines, submission.Token);
  if (const auto refusal = Refusal(line, submission.Token, now)) {
    run.Result = TokenRun::Outcome::Refused;
    run.Refusal = *refusal;
    return run;
  }
  // An empty digest marks a line as unused, so a submission's own digest must not be empty.
  // Repeatable submissions skip this test and are not recorded below.
  if (!line->ContentDigest.empty() && !submission.Repeatable) {
    run.Result = line->ContentDigest == submission.ContentDigest ? TokenRun::Outcome::Repeated
                                                                 : TokenRun::Outcome::UsedByOther;
    run.First = line->Use;
    return run;
  }
  TokenUse use;
  // Runs under the folder lock. If it throws, nothing is recorded and the token's line stays as it
  // was.
  run.Ran = action(use);
  // Error pages are not recorded: correcting the form and sending it again must work.
  if (run.Ran.Path.rfind(userPagePrefix, 0) != 0 || submission.Repeatable) return run;
  // Read again: the page the action wrote may have issued tokens meanwhile.
  lines = ReadLines(folder, now);
  // The earlier pointer went stale when lines was replaced, so the line is looked up anew.
  line = FindLine(lines, submission.Token);
  // Tokens issued during the action can push this line out past RememberedFormTokens; the action's
  // answer is returned all the same.
  if (line == nullptr) return run;
  use.Location = run.Ran.Path;
  line->ContentDigest = submission.ContentDigest;
  line->Use = use;
  WriteLines(files, folder, lines);
  return run;
}

bool ClashNotesRecorded(const std::string& folder, const std::string& notes) {
  // Unused tokens have empty clash notes, so an empty argument would match them.
  if (notes.empty()) return false;
  for (const std::string& text : OpenForReading(TokenFile(folder)).value_or(std::vector<std::string>{})) {
    const auto line = ParseLine(text);
    // Compares the whole text. Lines past their keeping time still count until a write drops them.
    if (line && line->Use.ClashNotes == notes) return true;
  }
  return false;
}
