// One-time tokens of the new-entry forms: a form sent twice (Save, Back, Save again)
// adds its entry once, and the second sending leads to the page the first led to.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"

// 32 lowercase hexadecimal digits from the system's random source.
std::string NewFormToken();
bool IsFormToken(const std::string& text);

// How many used tokens a user's folder remembers: far more forms than anyone keeps open.
inline constexpr size_t RememberedFormTokens = 100;

// Runs add and gives its answer, unless folder (a user's page folder, ending with "/")
// remembers token; then the answer is the page that token's first use led to. A use that
// ends on one of the user's pages is remembered. Uses of the same folder run one at a time.
Answer RunOncePerFormToken(FileCache& files, const std::string& folder, const std::string& userPagePrefix,
                           const std::string& token, const std::function<Answer()>& add);
