// The web server's error log: orvo's standard error. Every request that ends on an
// error page or the exception page leaves exactly one line there naming the cause,
// besides errorcode.txt (which only the last failure survives in).
#pragma once

#include <string>

// The log line for an answer: "orvo: PAGE: CAUSE", on one line; empty when the answer
// is an ordinary page. cause may be empty: each error page has its own general cause.
// With a configuration problem (why orvo.ini cannot serve requests), the failure is
// reported as its consequence.
std::string FailureLogLine(const std::string& answerPath, const std::string& cause,
                           const std::string& configurationProblem = "");

// Writes the line (with its line feed) to standard error.
void WriteFailureLog(const std::string& line);
