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
  // A document sent as the program's own output instead of a Location (the calendar
  // feed): its header lines (each without its line end, "Status: ..." first when not
  // 200) and its bytes.
  std::vector<std::string> Headers;
  std::string Body;
  bool Direct = false;
};

// A document sent as the answer itself.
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
inline constexpr const char* ExceptionPage = "/exception.html";
