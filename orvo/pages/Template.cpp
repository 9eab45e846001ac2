#include "orvo/pages/Template.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/Errors.h"
#include "orvo/entries/FormTokens.h"

#include "orvo/pages/PageFiles.h"

#include "orvo/store/SiteConfig.h"
#include "orvo/store/FileOps.h"

namespace {

// A line under substitution: inserted values are kept apart so they are never searched.
struct Piece {
  std::string Text;
  bool Searchable;
};

using Pieces = std::vector<Piece>;

// Where a placeholder stands in the priority order: its step, then its number in a family.
struct PlaceholderRank {
  size_t Rule;
  size_t Which;
  bool operator<(const PlaceholderRank& other) const {
    return Rule != other.Rule ? Rule < other.Rule : Which < other.Which;
  }
};

const std::string_view Stars = "***";

// A name "***X***" with no asterisk in X: at any "***" of a line at most one name can
// begin, the one that ends at the next "***", so a line is searched once for all names.
bool IsPlainName(std::string_view name) {
  return name.size() > 2 * Stars.size() && name.starts_with(Stars) && name.ends_with(Stars) &&
         name.substr(Stars.size(), name.size() - 2 * Stars.size()).find('*') == std::string_view::npos;
}

// Every name of a page with its rank; a name that appears twice keeps its first rank.
class NameTable {
 public:
  explicit NameTable(const std::vector<PlaceholderStep>& placeholders) {
    for (size_t rule = 0; rule < placeholders.size(); ++rule) {
      for (size_t which = 0; which < placeholders[rule].Names.size(); ++which) {
        const std::string& name = placeholders[rule].Names[which];
        if (!IsPlainName(name)) throw DiaryError("the placeholder name " + name + " is not of the form ***NAME***");
        Ranks.try_emplace(name, PlaceholderRank{rule, which});
      }
    }
  }
  const PlaceholderRank* Find(std::string_view name) const {
    const auto at = Ranks.find(name);
    return at == Ranks.end() ? nullptr : &at->second;
  }

 private:
  std::unordered_map<std::string_view, PlaceholderRank> Ranks;
};

struct Found {
  size_t Piece;
  size_t Offset;
  size_t Length;
  PlaceholderRank Rank;
};

// The placeholder of highest priority in the searchable pieces, at its first occurrence.
std::optional<Found> FindNext(const Pieces& pieces, const NameTable& names) {
  std::optional<Found> best;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].Searchable) continue;
    const std::string_view text = pieces[i].Text;
    for (size_t open = text.find(Stars); open != std::string_view::npos; open = text.find(Stars, open + 1)) {
      const size_t close = text.find(Stars, open + Stars.size());
      if (close == std::string_view::npos) break;
      const size_t length = close + Stars.size() - open;
      const PlaceholderRank* rank = names.Find(text.substr(open, length));
      if (rank && (!best || *rank < best->Rank)) best = Found{i, open, length, *rank};
    }
  }
  return best;
}

void Replace(Pieces& pieces, const Found& found, std::string value) {
  std::string& text = pieces[found.Piece].Text;
  std::string after = text.substr(found.Offset + found.Length);
  text.resize(found.Offset);
  if (value.empty()) {
    text += after;  // nothing inserted: the two sides join
    return;
  }
  const auto next = pieces.begin() + static_cast<long>(found.Piece) + 1;
  pieces.insert(next, {Piece{std::move(value), false}, Piece{std::move(after), true}});
}

Pieces Substitute(const std::string& line, const std::vector<PlaceholderStep>& placeholders,
                   const NameTable& names) {
  Pieces pieces{{line, true}};
  if (line.find(Stars) == std::string::npos) return pieces;
  // Other names between triple asterisks stay as they are.
  while (const auto found = FindNext(pieces, names)) {
    // The value is computed now: some depend on what earlier replacements changed.
    const PlaceholderStep& rule = placeholders[found->Rank.Rule];
    Replace(pieces, *found, rule.Value(found->Rank.Which));
  }
  return pieces;
}

}  // namespace

PlaceholderStep Placeholder(const std::string& name, std::function<std::string()> value) {
  return PlaceholderStep{{name}, [value](size_t) { return value(); }};
}

PlaceholderStep NumberedPlaceholders(const std::string& prefix, const std::string& suffix,
                                  std::function<std::string(int n)> value) {
  PlaceholderStep family;
  for (int n = 1; n <= 7; ++n) family.Names.push_back(prefix + std::to_string(n) + suffix);
  family.Value = [value](size_t which) { return value(static_cast<int>(which) + 1); };
  return family;
}

std::string SubstituteLine(const std::string& line, const std::vector<PlaceholderStep>& placeholders) {
  std::string substituted;
  for (const Piece& piece : Substitute(line, placeholders, NameTable(placeholders))) substituted += piece.Text;
  return substituted;
}

namespace {

// "***FORM_TOKEN***", on any page that holds a form that changes something: one token,
// issued to the user when the page first needs it.
PlaceholderStep FormTokenStep(const SiteConfig& site, FileCache& files, const Viewer& viewer) {
  auto token = std::make_shared<std::string>();
  return Placeholder("***FORM_TOKEN***", [&site, &files, &viewer, token] {
    if (token->empty()) *token = IssueFormToken(files, site.DiaryPath + viewer.IdText + "/", std::time(nullptr));
    return *token;
  });
}

}  // namespace

std::variant<std::string, Answer> RenderPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                             const std::string& templateName,
                                             const std::vector<PlaceholderStep>& placeholders,
                                             const std::function<void()>& beforeFirstLine) {
  const std::string templatePath = site.DiaryPath + templateName;
  if (!FileExists(templatePath)) {
    return Answer(Error006, "the template " + templatePath + " is missing");
  }
  const auto lines = OpenForReading(templatePath);
  if (!lines) {
    return Answer(Error006, "the template " + templatePath + " cannot be read");
  }
  if (beforeFirstLine) beforeFirstLine();
  std::vector<PlaceholderStep> steps = placeholders;
  steps.push_back(FormTokenStep(site, files, viewer));
  const NameTable names(steps);
  std::string page;
  for (const std::string& line : *lines) {
    const size_t lineStart = page.size();
    for (const Piece& piece : Substitute(line, steps, names)) page += piece.Text;
    if (page.size() > lineStart) page += "\r\n";
  }
  return page;
}

Answer WritePage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const std::string& templateName,
                 const std::string& pageName, const std::vector<PlaceholderStep>& placeholders,
                 const std::function<void()>& beforeFirstLine) {
  auto page = RenderPage(site, files, viewer, templateName, placeholders, beforeFirstLine);
  if (auto* refusal = std::get_if<Answer>(&page)) return std::move(*refusal);
  return Answer(WriteOwnPage(site.DiaryPath + viewer.IdText + "/", "/diary/" + viewer.IdText + "/", pageName,
                             std::get<std::string>(page))
                    .Address);
}

std::string OrvoPathValue(const SiteConfig& site) { return PageText(site.ScriptUrl); }
std::string MethodValueOf(const Viewer& viewer) { return PageText(viewer.FormMethod); }
std::string UserIdValueOf(const Viewer& viewer) { return PageText(viewer.IdText); }

