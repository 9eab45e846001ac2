// Lists of participant and diary ids as requests send them ("7,12" users, "-3,-5"
// groups), parsed once where the request is parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most items an id list may hold (participants of an entry, diaries of a view): far
// above any real use, and low enough that no request can make a view or action work
// through a list of thousands.
inline constexpr size_t MaxListItems = 500;
// The list with every repeated item dropped after its first place; nullopt when more
// than MaxListItems distinct items remain. Every list a request sends is read through
// this before it is parsed.
std::optional<std::string> DistinctListItems(const std::string& list);

// The items of a comma-separated list under the one walking rule: split at commas, the
// walk ends at the first empty item ("5,,7" is "5"; ",5" and "" are nothing; a trailing
// comma adds nothing). Items are not trimmed.
std::vector<std::string> ListItems(const std::string& list);

// An id list: its text as sent, which pages, links and Location lines echo byte for
// byte, and the items that name somebody. Those are the items ListItems walks that are
// a non-zero integer as TextToInteger reads it (leading blanks, "$" hex): "0" is a
// form's "nobody", and other texts name nobody either. Repeats are kept ("7,07" names 7
// twice); a request's lists lost their repeated texts when they were read. Every walk
// of these lists follows this rule; where an older walk differed in what shows outside,
// a named query keeps it (FirstItemText, ContainsPastEmptyItems, HoldsItemText).
class IdList {
 public:
  struct Item {
    std::string Text;  // as sent
    int32_t Id = 0;
    bool operator==(const Item&) const = default;
  };

  IdList() = default;
  explicit IdList(std::string text);

  const std::string& Text() const { return text_; }
  const std::vector<Item>& Items() const { return items_; }
  std::vector<int32_t> Ids() const;
  // Names nobody (the text may still be "0" or ",5").
  bool Empty() const { return items_.empty(); }
  bool Contains(int32_t id) const;
  // The text before the first comma, whatever it holds ("0", "x", ""): a view's owner as
  // its first list names it.
  std::string FirstItemText() const;
  // Contains, but the search goes on past an empty item ("3,,4" holds 4 here, not for
  // Contains). Only the note of who an edit took off an entry asks this way, and what it
  // shows stays as it is. id is not 0.
  bool ContainsPastEmptyItems(int32_t id) const;
  // True when an item walked, whether it names somebody or not, is exactly text: the user
  // and group lists mark an offered entry by its id text (" 5" and "05" mark nobody, "0"
  // marks an entry of id 0).
  bool HoldsItemText(const std::string& text) const;

 private:
  std::string text_;
  std::vector<Item> items_;
};

// The ids of the users, then of the groups, each once in the order first named: whose
// diaries an entry or a view touches.
std::vector<int32_t> DistinctIds(const IdList& users, const IdList& groups);
