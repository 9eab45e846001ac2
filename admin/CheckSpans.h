// What "check" knows of spans: the entry ids their text files hold, and the away marks
// of the day files, which must agree with the away spans of the folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SpanFinding {
  std::string Text;
  std::function<void()> Repair;  // empty when mending it would need a guess
};

// The entry id of a span text file's name ("<Y>_span_<d>_<days>_<id>.away" or ".allday").
std::optional<int32_t> SpanEntryIdOfName(const std::string& name);

// In a participant folder: a span name that names no span; an away mark that no away span
// covers (repair: clear it); an away span's day without its mark, which an interrupted
// change leaves (repair: mark it, as the change would have); a day file of the wrong size.
std::vector<SpanFinding> CheckSpans(const std::string& folder, const std::string& label);
