#include "orvo/request/Context.h"

RequestRecord VavData;
std::unique_ptr<DayViewRequest> ReturnDayViewData;
std::unique_ptr<WeekViewRequest> ReturnWeekViewData;

bool IsEditKind(int32_t kind) { return IsEditKind(static_cast<RequestKind>(kind)); }
bool IsDeleteKind(int32_t kind) { return IsDeleteKind(static_cast<RequestKind>(kind)); }
bool IsAddKind(int32_t kind) { return IsAddKind(static_cast<RequestKind>(kind)); }
