// Form tokens: every form that changes something carries a token that the server issued
// to that user. An action runs only with such a token, so a link or image on another page,
// or a form copied from someone else's folder, changes nothing. A token carries one
// submission: the same submission sent again (Save, Back, Save) leads where the first led,
// other content sent with a used token is refused rather than silently dropped.
//
// The user's page folder holds one line per token: its SHA-256 (the token itself is never
// stored), the time it was issued and, once used, what used it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"

// 32 lowercase hexadecimal digits: 128 bits from the kernel's random source.
std::string NewFormToken();
bool IsFormToken(const std::string& text);
std::string FormTokenDigest(const std::string& text);  // SHA-256, 64 hexadecimal digits

// A form may be saved within a day of being opened.
inline constexpr int64_t FormTokenLifetimeSeconds = 24 * 60 * 60;
// How long a token's line is kept: past its lifetime it still tells "expired" from
// "never issued", and the notes a clashing add was stored as can be replaced meanwhile.
inline constexpr int64_t FormTokenKeptSeconds = 7 * 24 * 60 * 60;
// At most this many lines per user; the oldest go first. Far more forms than anyone keeps open.
inline constexpr size_t RememberedFormTokens = 1000;

// Issues a new token to the user whose page folder (ending with "/") is given.
std::string IssueFormToken(FileCache& files, const std::string& folder, int64_t now);

// What a submission's use of its token recorded: the page it led to, the entry's view
// (a query for the diary's script), the notes a clashing add was stored as ("first-last").
struct TokenUse {
  std::string Location;
  std::string EntryView;
  std::string ClashNotes;
};

// A submission of a form: its token and the digest of everything it sent.
struct FormSubmission {
  std::string Token;
  std::string ContentDigest;
  bool Repeatable = false;  // may be used again (saving preferences): only checked to be valid
};

enum class TokenRefusal { Missing, NotIssued, Expired };

// Why a token cannot be used, when it cannot; "Missing" when it is empty.
std::optional<TokenRefusal> CheckFormToken(const std::string& folder, const std::string& token, int64_t now);

// How a submission went: ran (use given), repeated (the first use), or refused because
// the token was used by different content (the first use).
struct TokenRun {
  enum class Outcome { Ran, Repeated, UsedByOther, Refused } Result = Outcome::Ran;
  Answer Ran;                          // Ran
  TokenUse First;                      // Repeated, UsedByOther
  TokenRefusal Refusal = TokenRefusal::Missing;  // Refused
};

// Runs action unless the token is missing, not issued to this user, expired or used; the
// token is marked used when the action's answer is one of the user's pages (an error page
// leaves it unused, so the corrected form can still be saved). Uses of one folder run one
// at a time. action fills the use it wants recorded.
TokenRun RunWithFormToken(FileCache& files, const std::string& folder, const std::string& userPagePrefix,
                          const FormSubmission& submission, int64_t now, const std::function<Answer(TokenUse&)>& action);

// True when one of the user's tokens recorded exactly these clash notes ("first-last").
bool ClashNotesRecorded(const std::string& folder, const std::string& notes);
