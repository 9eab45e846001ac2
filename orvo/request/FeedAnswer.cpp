#include "orvo/request/FeedAnswer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view StampPrefix = "DTSTAMP";

// FNV-1a over the lines that describe the calendar (each with its line end).
uint64_t DigestWithoutStamps(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    if (line.starts_with(StampPrefix) && line.size() > StampPrefix.size() &&
        (line[StampPrefix.size()] == ':' || line[StampPrefix.size()] == ';'))
      continue;
    for (const char c : line) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  return hash;
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// "*" or a list of tags, weak or strong, compared weakly as GET allows.
bool TagListNames(const std::string& header, const std::string& tag) {
  std::string_view rest = header;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string item = Trimmed(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (item == "*") return true;
    if (item.starts_with("W/")) item.erase(0, 2);
    if (item == tag) return true;
  }
  return false;
}

}  // namespace

std::string FeedEntityTag(const std::string& calendar) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "\"%016" PRIx64 "\"", DigestWithoutStamps(calendar));
  return tag;
}

std::optional<std::time_t> FeedLastModified(const std::vector<std::string>& paths, std::time_t since, std::time_t now) {
  std::time_t newest = since;
  for (const std::string& path : paths) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) newest = std::max({newest, info.st_mtim.tv_sec, info.st_ctim.tv_sec});
  }
  // A time of the last second or two could still be followed by a change that shows the
  // same second (file times follow a clock that lags by up to a tick).
  if (newest + 1 >= now) return std::nullopt;
  return newest;
}

std::string HttpDate(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::optional<std::time_t> ParseHttpDate(const std::string& text) {
  std::tm utc{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return timegm(&utc);
}

bool FeedNotModified(const FeedConditions& conditions, const std::string& tag,
                     const std::optional<std::time_t>& lastModified) {
  // The tag decides when the client sent one.
  if (!conditions.IfNoneMatch.empty()) return TagListNames(conditions.IfNoneMatch, tag);
  if (conditions.IfModifiedSince.empty() || !lastModified) return false;
  const auto since = ParseHttpDate(Trimmed(conditions.IfModifiedSince));
  return since && *lastModified <= *since;
}

Answer FeedAnswer(const std::string& calendar, const FeedConditions& conditions,
                  const std::optional<std::time_t>& lastModified) {
  const std::string tag = FeedEntityTag(calendar);
  std::vector<std::string> validators = {"ETag: " + tag};
  if (lastModified) validators.push_back("Last-Modified: " + HttpDate(*lastModified));
  // Clients may keep it, but ask again each time.
  validators.push_back("Cache-Control: private, no-cache");
  if (FeedNotModified(conditions, tag, lastModified)) {
    validators.insert(validators.begin(), "Status: 304 Not Modified");
    return DirectAnswer(std::move(validators), "");
  }
  validators.insert(validators.begin(), "Content-Type: text/calendar; charset=utf-8");
  return DirectAnswer(std::move(validators), calendar);
}
