// The one answer of a request on standard output: "Location: " + path, CR LF, CR LF; or,
// for a document the program answers itself (the calendar feed), its header lines, an
// empty line and its bytes.
#pragma once

#include <string>

#include "orvo/store/ErrorPages.h"
#include "orvo/store/SiteConfig.h"

// Writes the answer to standard output (nothing when it has no path and is no document), and for a failure
// one line naming its cause to standard error; called once when the request ends. With
// [server] SeeOther=1 a "Status: 303 See Other" line goes before it, so that a web
// server that takes a local Location as an internal redirect sends the browser there.
void SendAnswer(const SiteConfig& site, const Answer& answer);

