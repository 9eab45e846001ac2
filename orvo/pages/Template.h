// The template mechanism every page uses: a template in the diary folder is copied line by
// line into a page file of the request's own in the user's page folder, placeholders
// replaced in priority order, and the browser is sent to the page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvo/pages/Html.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// One step of a page's priority order: a single placeholder, or a numbered family
// ("***DAY1***".."***DAY7***") of which the lowest-numbered one present is replaced.
// The value is computed at the moment of replacement; which = index into Names.
struct PlaceholderStep {
  std::vector<std::string> Names;
  std::function<std::string(size_t which)> Value;
};

PlaceholderStep Placeholder(const std::string& name, std::function<std::string()> value);
// Names prefix + "1" + suffix .. prefix + "7" + suffix; the value gets n = 1..7.
PlaceholderStep NumberedPlaceholders(const std::string& prefix, const std::string& suffix,
                                  std::function<std::string(int n)> value);

// Substitutes one line (exposed for tests).
std::string SubstituteLine(const std::string& line, const std::vector<PlaceholderStep>& placeholders);

// The page's text from site.DiaryPath + templateName, or error006 when the template is missing.
// A "***FORM_TOKEN***" in it gets a form token issued to the viewer.
std::variant<std::string, Answer> RenderPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                                             const std::string& templateName,
                                             const std::vector<PlaceholderStep>& placeholders,
                                             const std::function<void()>& beforeFirstLine = {});
// Writes a page of its own named pageName (PageFiles.h) from site.DiaryPath + templateName
// and returns its address; error006 when the template is missing. beforeFirstLine runs
// once the template was found (for pages that prepare values then).
Answer WritePage(const SiteConfig& site, FileCache& files, const Viewer& viewer, const std::string& templateName,
                 const std::string& pageName, const std::vector<PlaceholderStep>& placeholders,
                 const std::function<void()>& beforeFirstLine = {});

// The three placeholders every page shares (values already page text).
std::string OrvoPathValue(const SiteConfig& site);
std::string MethodValueOf(const Viewer& viewer);
std::string UserIdValueOf(const Viewer& viewer);
