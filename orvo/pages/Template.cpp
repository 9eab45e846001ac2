#include "orvo/pages/Template.h"

#include <optional>

#include "orvo/request/Answer.h"
#include "orvo/request/Context.h"
#include "orvo/request/Paths.h"
#include "orvo/store/FileOps.h"

namespace {

// A line under substitution: inserted values are kept apart so they are never searched.
struct tPiece {
  std::string Text;
  bool Searchable;
};

using tPieces = std::vector<tPiece>;

struct tFound {
  size_t Piece;
  size_t Offset;
  size_t Length;
  const tPlaceholder* Rule;
  size_t Which;
};

bool HasStars(const tPieces& pieces) {
  for (const tPiece& piece : pieces)
    if (piece.Searchable && piece.Text.find("***") != std::string::npos) return true;
  return false;
}

bool FindName(const tPieces& pieces, const std::string& name, size_t& pieceIndex, size_t& offset) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].Searchable) continue;
    const size_t at = pieces[i].Text.find(name);
    if (at != std::string::npos) {
      pieceIndex = i;
      offset = at;
      return true;
    }
  }
  return false;
}

// The first placeholder in priority order that occurs in the line (lowest number of a family).
std::optional<tFound> FindNext(const tPieces& pieces, const std::vector<tPlaceholder>& placeholders) {
  for (const tPlaceholder& rule : placeholders) {
    for (size_t which = 0; which < rule.Names.size(); ++which) {
      size_t piece = 0, offset = 0;
      if (FindName(pieces, rule.Names[which], piece, offset))
        return tFound{piece, offset, rule.Names[which].size(), &rule, which};
    }
  }
  return std::nullopt;
}

void Replace(tPieces& pieces, const tFound& found, const std::string& value) {
  const std::string text = pieces[found.Piece].Text;
  const std::string before = text.substr(0, found.Offset);
  const std::string after = text.substr(found.Offset + found.Length);
  tPieces replacement;
  if (value.empty()) {
    replacement.push_back({before + after, true});  // nothing inserted: the two sides join
  } else {
    replacement.push_back({before, true});
    replacement.push_back({value, false});
    replacement.push_back({after, true});
  }
  pieces.erase(pieces.begin() + static_cast<long>(found.Piece));
  pieces.insert(pieces.begin() + static_cast<long>(found.Piece), replacement.begin(), replacement.end());
}

std::string Join(const tPieces& pieces) {
  std::string line;
  for (const tPiece& piece : pieces) line += piece.Text;
  return line;
}

}  // namespace

tPlaceholder Placeholder(const std::string& name, std::function<std::string()> value) {
  return tPlaceholder{{name}, [value](size_t) { return value(); }};
}

tPlaceholder NumberedPlaceholders(const std::string& prefix, const std::string& suffix,
                                  std::function<std::string(int n)> value) {
  tPlaceholder family;
  for (int n = 1; n <= 7; ++n) family.Names.push_back(prefix + std::to_string(n) + suffix);
  family.Value = [value](size_t which) { return value(static_cast<int>(which) + 1); };
  return family;
}

std::string SubstituteLine(const std::string& line, const std::vector<tPlaceholder>& placeholders) {
  tPieces pieces{{line, true}};
  while (HasStars(pieces)) {
    const auto found = FindNext(pieces, placeholders);
    if (!found) break;  // other names between triple asterisks stay as they are
    // The value is computed now: some depend on what earlier replacements changed.
    Replace(pieces, *found, found->Rule->Value(found->Which));
  }
  return Join(pieces);
}

void WritePage(const std::string& templateName, const std::string& pageName,
               const std::vector<tPlaceholder>& placeholders, const std::function<void()>& beforeFirstLine) {
  const std::string templatePath = DiaryPath + templateName;
  if (!FileExists(templatePath)) {
    SetAnswer(Error006, "the template " + templatePath + " is missing");
    return;
  }
  const auto lines = OpenForReading(templatePath);
  if (!lines) {
    SetAnswer(Error006, "the template " + templatePath + " cannot be read");
    return;
  }
  if (beforeFirstLine) beforeFirstLine();
  std::string page;
  for (const std::string& line : *lines) {
    const std::string substituted = SubstituteLine(line, placeholders);
    if (!substituted.empty()) page += substituted + "\r\n";
  }
  // Written beside and renamed into place: a browser never fetches half a page.
  WriteFileAtomic(DiaryPath + VavData.UserIdText + "/" + pageName, page, Durability::Unsynced);
  SetAnswer("/diary/" + VavData.UserIdText + "/" + pageName);
}

namespace {

void AppendEscaped(std::string& text, char c) {
  switch (c) {
    case '&': text += "&amp;"; break;
    case '<': text += "&lt;"; break;
    case '>': text += "&gt;"; break;
    case '"': text += "&quot;"; break;
    case '\'': text += "&#39;"; break;
    default: text += c;
  }
}

// Escapes value; where value holds `kept` at i, appends `replacement` instead.
std::string EscapedExcept(const std::string& value, const std::string& kept, const std::string& replacement) {
  std::string text;
  text.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value.compare(i, kept.size(), kept) == 0) {
      text += replacement;
      i += kept.size() - 1;
      continue;
    }
    AppendEscaped(text, value[i]);
  }
  return text;
}

}  // namespace

// "<BR>" is what the decoder makes of a line break typed into a form.
std::string PageText(const std::string& outsideValue) { return EscapedExcept(outsideValue, "<BR>", "<BR>"); }

std::string FormFieldText(const std::string& outsideValue) {
  return EscapedExcept(outsideValue, "<BR>", "\r\n");
}

std::string OrvoPathValue() { return PageText(DiaryScriptUrl); }
std::string MethodValue() { return PageText(VavData.FormMethod); }
std::string UserIdValue() { return PageText(VavData.UserIdText); }
