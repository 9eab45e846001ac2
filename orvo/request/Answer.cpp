#include "orvo/request/Answer.h"

#include <cstdio>

namespace {
std::string PendingPath;
bool Pending = false;
}  // namespace

void SetAnswer(const std::string& path) {
  PendingPath = path;
  Pending = true;
}

bool HasAnswer() { return Pending; }

std::string AnswerPath() { return PendingPath; }

void SendAnswer() {
  if (!Pending) return;
  const std::string line = "Location: " + PendingPath + "\r\n\r\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  Pending = false;
}

void ResetAnswer() {
  PendingPath.clear();
  Pending = false;
}
