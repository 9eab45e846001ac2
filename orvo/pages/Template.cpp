// Stub until the module is built: every call ends the request.
#include "orvo/pages/Template.h"

#include "orvo/request/Errors.h"

namespace {
[[noreturn]] void NotBuilt() { throw DiaryError("Template not built yet"); }
}  // namespace

tPlaceholder Placeholder(const std::string&, std::function<std::string()>) { NotBuilt(); }
tPlaceholder NumberedPlaceholders(const std::string&, const std::string&, std::function<std::string(int)>) { NotBuilt(); }
std::string SubstituteLine(const std::string&, const std::vector<tPlaceholder>&) { NotBuilt(); }
void WritePage(const std::string&, const std::string&, const std::vector<tPlaceholder>&, const std::function<void()>&) { NotBuilt(); }
std::string PageText(const std::string&) { NotBuilt(); }
std::string OrvoPathValue() { NotBuilt(); }
std::string MethodValue() { NotBuilt(); }
std::string UserIdValue() { NotBuilt(); }
