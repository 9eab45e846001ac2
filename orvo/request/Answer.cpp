#include "orvo/request/Answer.h"

#include <cstdio>
#include <optional>

#include "orvo/request/Diagnostics.h"

namespace {

void SendDirect(const Answer& answer) {
  std::string head;
  if (!answer.Status.empty()) head += "Status: " + answer.Status + "\r\n";
  for (const std::string& header : answer.Headers) head += header + "\r\n";
  head += "\r\n";
  std::fwrite(head.data(), 1, head.size(), stdout);
  std::fwrite(answer.Body.data(), 1, answer.Body.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void SendAnswer(const SiteConfig& site, const Answer& answer) {
  if (answer.Direct) {
    SendDirect(answer);
    if (!answer.Cause.empty()) WriteFailureLog("orvo: " + answer.Status + ": " + answer.Cause + "\n");
    return;
  }
  if (answer.Path.empty()) return;
  const std::string status = site.SeeOther ? "Status: 303 See Other\r\n" : "";
  const std::string line = status + "Location: " + answer.Path + "\r\n\r\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  const std::string logLine = FailureLogLine(answer.Path, answer.Cause, site.Problem);
  if (!logLine.empty()) WriteFailureLog(logLine);
}
