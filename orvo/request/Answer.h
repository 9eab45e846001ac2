// The one answer of a request: "Location: " + path, CR LF, CR LF, on standard output.
// Nothing else is ever written there. A later answer (the exception page after an
// error redirection) replaces an earlier one, so exactly one line goes out.
#pragma once

#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/SiteConfig.h"

// cause: why the request ends on an error page or the exception page, for the log
// line SendAnswer writes (empty: the page's general cause).
void SetAnswer(const std::string& path, const std::string& cause = "");
bool HasAnswer();
std::string AnswerPath();
// Writes the pending answer to standard output, and for a failure one line naming its
// cause to standard error; called once when the request ends. With [server] SeeOther=1
// a "Status: 303 See Other" line goes before it, so that a web server that takes a
// local Location as an internal redirect sends the browser there instead.
void SendAnswer(const SiteConfig& site);
// Forgets the pending answer (tests).
void ResetAnswer();
