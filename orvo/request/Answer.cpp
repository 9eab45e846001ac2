#include "orvo/request/Answer.h"

#include <cstdio>

#include "orvo/request/Diagnostics.h"

namespace {
std::string PendingPath;
std::string PendingCause;
bool Pending = false;
}  // namespace

void SetAnswer(const std::string& path, const std::string& cause) {
  PendingPath = path;
  PendingCause = cause;
  Pending = true;
}

bool HasAnswer() { return Pending; }

std::string AnswerPath() { return PendingPath; }

void SendAnswer(const SiteConfig& site) {
  if (!Pending) return;
  const std::string status = site.SeeOther ? "Status: 303 See Other\r\n" : "";
  const std::string line = status + "Location: " + PendingPath + "\r\n\r\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  const std::string logLine = FailureLogLine(PendingPath, PendingCause, site.Problem);
  if (!logLine.empty()) WriteFailureLog(logLine);
  Pending = false;
}

void ResetAnswer() {
  PendingPath.clear();
  PendingCause.clear();
  Pending = false;
}
