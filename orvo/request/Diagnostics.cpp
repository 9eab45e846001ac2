#include "orvo/request/Diagnostics.h"

#include <unistd.h>

#include <cerrno>

#include "orvo/request/Answer.h"

namespace {

struct PageCause {
  const char* Page;
  const char* Cause;
};

const PageCause GeneralCauses[] = {
    {Error001, "the request names no view or action the diary knows"},
    {Error002, "the request could not be matched to a diary user"},
    {Error004, "a value in the request is out of range"},
    {Error005, "a parameter the request needs is missing"},
    {Error006, "a page template is missing"},
    {ExceptionPage, "the request failed"},
};

bool IsFailurePage(const std::string& path) {
  return path == ExceptionPage || path.rfind("/diary/error", 0) == 0;
}

std::string GeneralCause(const std::string& path) {
  for (const PageCause& entry : GeneralCauses)
    if (path == entry.Page) return entry.Cause;
  return "the request was refused";
}

// A log line must stay one line whatever a file name or message holds.
std::string OnOneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string FailureLogLine(const std::string& answerPath, const std::string& cause,
                           const std::string& configurationProblem) {
  if (!IsFailurePage(answerPath)) return "";
  std::string text = cause.empty() ? GeneralCause(answerPath) : cause;
  // With no usable configuration every later failure is its consequence: name the root.
  if (!configurationProblem.empty()) text = "configuration problem: " + configurationProblem + " (then: " + text + ")";
  return "orvo: " + answerPath + ": " + OnOneLine(text) + "\n";
}

void WriteFailureLog(const std::string& line) {
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report to; the answer still goes out
    written += static_cast<size_t>(n);
  }
}
