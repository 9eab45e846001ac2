// orvo: the diary's CGI program. One process serves one request and answers with
// a single "Location:" line that sends the browser to the page it wrote.
#include <cstdio>
#include <cstring>
#include <exception>

#include "base/HeapPages.h"
#include "orvo/request/Answer.h"
#include "orvo/request/Clock.h"
#include "orvo/request/Driver.h"
#include "orvo/request/Params.h"
#include "orvo/store/FileOps.h"

int main(int argc, char** argv) {
  PlaceHeapInHugePages();
  // Some web servers hand a query without "=" to a CGI as arguments: only a program
  // started outside a web server answers --version.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0 && !CgiVariable("GATEWAY_INTERFACE")) {
    std::printf("orvo %s\n", ORVO_VERSION);
    return 0;
  }
  SiteConfig site;
  // What the request reads of the store, and keeps current as it writes.
  FileCache files;
  Answer answer;
  try {
    site = ReadSiteConfig(SiteIniPath());
    answer = AnswerRequest(site, files, LocalToday());
  } catch (const std::exception& error) {
    answer = AppException(site, files, error.what());
  }
  SendAnswer(site, answer);
  return 0;
}
