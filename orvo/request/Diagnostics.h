// The web server's error log: orvo's standard error. Every request that ends on an
// error page or the exception page leaves exactly one line there naming the cause,
// besides errorcode.txt (which only the last failure survives in).
#pragma once

#include <string>

// Why orvo.ini cannot serve requests ("cannot read /etc/orvo.ini: ..."), or empty.
// Set by LoadConfiguration; a failure that follows is reported as this problem.
extern std::string ConfigurationProblem;

// The log line for an answer: "orvo: PAGE: CAUSE", on one line; empty when the answer
// is an ordinary page. cause may be empty: each error page has its own general cause.
std::string FailureLogLine(const std::string& answerPath, const std::string& cause);

// Writes the line (with its line feed) to standard error.
void WriteFailureLog(const std::string& line);
