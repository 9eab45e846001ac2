// Whether a request says it was sent by a page of another site: a browser sends a
// logged-in user's credentials along with a form or link of any page, so an action
// is taken only from the diary's own pages (or from clients that send neither header).
#pragma once

// True when Sec-Fetch-Site is "cross-site", or an Origin header names another host
// and port than the one the request was sent to (Host, else SERVER_NAME and
// SERVER_PORT); "null" and unreadable origins count as another site.
bool RequestFromAnotherSite();

// True unless the request says it was sent by another site or a sibling host: a
// Sec-Fetch-Site other than "same-origin" (or "none", an address typed by the user), or
// an Origin header naming another host and port. Only such requests may change anything.
bool RequestFromOwnPages();
