#include "orvo/request/Context.h"

RequestRecord VavData;
std::string RequestText;
std::string WorkingText;
std::unique_ptr<DayViewRequest> ReturnDayViewData;
std::unique_ptr<WeekViewRequest> ReturnWeekViewData;

bool IsEditKind(int32_t kind) { return kind == 17 || kind == 18 || kind == 19; }
bool IsDeleteKind(int32_t kind) { return kind == 22 || kind == 23 || kind == 24; }
bool IsAddKind(int32_t kind) { return kind == 12 || kind == 13 || kind == 14; }
