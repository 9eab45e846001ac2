// orvo: the diary's CGI program. One process serves one request and answers with
// a single "Location:" line that sends the browser to the page it wrote.
#include <exception>

#include "orvo/request/Answer.h"
#include "orvo/request/Driver.h"
#include "orvo/request/Paths.h"

int main() {
  try {
    LoadConfiguration();
    RunRequest();
  } catch (const std::exception& error) {
    AppException(error.what());
  }
  SendAnswer();
  return 0;
}
