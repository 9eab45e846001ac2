#include "orvo/request/Answer.h"

#include <cstdio>
#include <optional>

#include "orvo/request/Diagnostics.h"

void SendAnswer(const SiteConfig& site, const Answer& answer) {
  if (answer.Path.empty()) return;
  const std::string status = site.SeeOther ? "Status: 303 See Other\r\n" : "";
  const std::string line = status + "Location: " + answer.Path + "\r\n\r\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  const std::string logLine = FailureLogLine(answer.Path, answer.Cause, site.Problem);
  if (!logLine.empty()) WriteFailureLog(logLine);
}
