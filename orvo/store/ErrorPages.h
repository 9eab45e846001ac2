// The fixed pages a request ends on when it cannot do what was asked. Every layer that
// decides such an ending names it by one of these paths; the request layer sends it.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Where a request ends: the page the browser is sent to and, for an error page, why
// (empty: the page's general cause). Every page and action returns one; the request
// layer sends it.
struct Answer {
  Answer() = default;
  Answer(std::string path, std::string cause = "") : Path(std::move(path)), Cause(std::move(cause)) {}
  std::string Path;
  std::string Cause;
  // Answered as the request's own body instead of a Location: what holds a secret never
  // lies in a page file, a feed fetched by address alone has no user folder, and the
  // calendar feed is nobody's page. Status, when set, goes first ("404 Not Found"; empty:
  // 200, or a "Status: ..." line among the headers).
  bool Direct = false;
  std::string Status;
  std::vector<std::string> Headers;  // "Content-Type: ...", without line ends
  std::string Body;
};

// A direct answer with its status, content type and body.
inline Answer DirectAnswer(std::string status, const std::string& contentType, std::string body) {
  Answer answer;
  answer.Direct = true;
  answer.Status = std::move(status);
  if (!contentType.empty()) answer.Headers.push_back("Content-Type: " + contentType);
  answer.Body = std::move(body);
  return answer;
}

// A document sent as the answer itself, with its header lines.
inline Answer DirectAnswer(std::vector<std::string> headers, std::string body) {
  Answer answer;
  answer.Headers = std::move(headers);
  answer.Body = std::move(body);
  answer.Direct = true;
  return answer;
}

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
// Forms that change something carry a token issued to the user (orvo/entries/FormTokens.h).
inline constexpr const char* Error011 = "/diary/error011.htm";  // the form carried no token
inline constexpr const char* Error012 = "/diary/error012.htm";  // its token was not issued to this user
inline constexpr const char* Error013 = "/diary/error013.htm";  // its token has expired
// A clashing new appointment too long (or for too many) to be kept as notes.
inline constexpr const char* Error014 = "/diary/error014.htm";
inline constexpr const char* ExceptionPage = "/exception.html";
// A page could not be written because the disk is full: a static page that needs no writing.
inline constexpr const char* DiskFullPage = "/diskfull.html";
