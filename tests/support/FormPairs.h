// Request texts built from name/value pairs, as a form or a link sends them.
#pragma once

#include <string>
#include <utility>
#include <vector>

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// name=value joined by "&", values taken as they are (already encoded).
inline std::string Query(const FormPairs& pairs) {
  std::string text;
  for (const auto& [name, value] : pairs) {
    if (!text.empty()) text += "&";
    text += name + "=" + value;
  }
  return text;
}

// The pairs with one name left out.
inline FormPairs Without(FormPairs pairs, const std::string& name) {
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    if (it->first == name) {
      pairs.erase(it);
      break;
    }
  }
  return pairs;
}

// The pairs with one value replaced (or the pair added).
inline FormPairs With(FormPairs pairs, const std::string& name, const std::string& value) {
  for (auto& pair : pairs) {
    if (pair.first == name) {
      pair.second = value;
      return pairs;
    }
  }
  pairs.emplace_back(name, value);
  return pairs;
}
