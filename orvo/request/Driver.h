// The request driver: one request per process.
#pragma once

#include <exception>
#include <string>

// Runs one whole request (configuration already loaded); never throws.
void RunRequest();
bool ParseRequest();
bool DecideRequestKind(std::string& workingText);
// Writes errorcode.txt and sets the exception answer.
void AppException(const std::string& message);
