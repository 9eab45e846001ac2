/*
 * Fills the already-saved template with the script's path, the viewer's id and a link query, and
 * writes it as the answer page.
 */
#include "orvo/pages/AlreadySavedPage.h"

#include "orvo/pages/Template.h"

Answer WriteAlreadySavedPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                             const std::string& entryView) {
  // Without an entry view the link leads to the viewer's Main view instead.
  const std::string query = entryView.empty() ? "view=Main&userid=" + viewer.IdText : entryView;
  return WritePage(site, files, viewer, "alreadysavedtemplate.htm", "alreadysaved.htm",
                   {Placeholder("***ORVO_PATH***", [&site] { return OrvoPathValue(site); }),
                    Placeholder("***USER_ID***", [&viewer] { return UserIdValueOf(viewer); }),
                    Placeholder("***ENTRY_VIEW***", [&query] { return PageText(query); })});
}
