// Who is asking: the identified user, as every view, page and action needs to know it.
#pragma once

#include <cstdint>
#include <string>

struct Viewer {
  std::string IdText;                // the user's id exactly as identified (the folder name)
  int32_t Id = 0;                    // the same as a number
  std::string Name;                  // stored form "Last, First", at most 50 characters
  std::string FormMethod = "Post";   // method attribute for the user's forms
};
