/*
 * Writes a request's one answer to standard output, either a whole document or a Location
 * redirect, and then logs the cause of a failure page to standard error.
 */
#include "orvo/request/Answer.h"

#include <cstdio>
#include <optional>

#include "orvo/request/Diagnostics.h"

namespace {

void SendDirect(const Answer& answer) {
  // The header lines carry no line ends of their own; each gets its CR LF here.
  std::string head;
  for (const std::string& line : answer.Headers) head += line + "\r\n";
  head += "\r\n";
  std::fwrite(head.data(), 1, head.size(), stdout);
  std::fwrite(answer.Body.data(), 1, answer.Body.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void SendAnswer(const SiteConfig& site, const Answer& answer) {
  if (answer.Direct) return SendDirect(answer);
  if (answer.Path.empty()) return;
  const std::string status = site.SeeOther ? "Status: 303 See Other\r\n" : "";
  const std::string line = status + "Location: " + answer.Path + "\r\n\r\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  // Empty for an ordinary page, so only failure pages reach the log.
  const std::string logLine = FailureLogLine(answer.Path, answer.Cause, site.Problem);
  if (!logLine.empty()) WriteFailureLog(logLine);
}
