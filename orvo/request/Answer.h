// The one answer of a request: "Location: " + path, CR LF, CR LF, on standard output.
// Nothing else is ever written there. A later answer (the exception page after an
// error redirection) replaces an earlier one, so exactly one line goes out.
#pragma once

#include <string>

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

// Fixed redirections.
inline constexpr const char* Error001 = "/diary/error001.htm";
inline constexpr const char* Error002 = "/diary/error002.htm";
inline constexpr const char* Error004 = "/diary/error004.htm";
inline constexpr const char* Error005 = "/diary/error005.htm";
inline constexpr const char* Error006 = "/diary/error006.htm";
// An edit or delete whose entry was changed or deleted after its form was opened.
inline constexpr const char* Error007 = "/diary/error007.htm";
// An entry added or changed with nobody chosen.
inline constexpr const char* Error008 = "/diary/error008.htm";
inline constexpr const char* Error009 = "/diary/error009.htm";  // an action sent from another site
inline constexpr const char* Error010 = "/diary/error010.htm";  // a request body over the limit
inline constexpr const char* ExceptionPage = "/exception.html";
