// Stub until the module is built: every call ends the request.
#include "orvo/views/DatUtils.h"

#include "orvo/request/Errors.h"

namespace {
// Declared noreturn so the functions below that promise a value can end with this call and need no
// return statement; control never comes back from it.
[[noreturn]] void NotBuilt() { throw DiaryError("DatUtils not built yet"); }
}  // namespace

// The header's extern declaration gives these const arrays external linkage. Without that include
// they would be private to this file, and other files that use them would not link.
const char* const DayNames[8] = {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const MonthNames[13] = {"", "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"};
// The parameters are unnamed because nothing reads them. The throw comes before any write, so a
// caller's texts are unchanged.
void ResolveCurrent(std::string&, std::string&, std::string&) { NotBuilt(); }
bool LeapYear(int32_t) { NotBuilt(); }
int32_t MonthLength(int32_t, int32_t) { NotBuilt(); }
int32_t WeekdayNumber(const tDate&) { NotBuilt(); }
std::string NumberText(int64_t) { NotBuilt(); }
void MonthName(int32_t, std::string&) { NotBuilt(); }
int32_t TextToNumber(const std::string&) { NotBuilt(); }
int32_t MonthNumber(const std::string&) { NotBuilt(); }
void StepBack(tDate&, int32_t) { NotBuilt(); }
void StepForward(tDate&, int32_t) { NotBuilt(); }
tDate WeekStart(const tDate&) { NotBuilt(); }
tDate WeekEnd(const tDate&) { NotBuilt(); }
int32_t MonthFirstDay(const std::string&) { NotBuilt(); }
int32_t MonthFirstSlot(const std::string&) { NotBuilt(); }
int32_t DayFirstSlot(const std::string&) { NotBuilt(); }
bool LeapDaySlot(int32_t, int32_t) { NotBuilt(); }
tDate MakeDate(int32_t, int32_t, int32_t) { NotBuilt(); }
bool SameDay(const tDate&, const tDate&) { NotBuilt(); }
