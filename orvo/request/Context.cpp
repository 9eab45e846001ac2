/*
 * Casts each number back to RequestKind, which selects the enum's overload instead of recursing.
 */
#include "orvo/request/Context.h"

bool IsEditKind(int32_t kind) { return IsEditKind(static_cast<RequestKind>(kind)); }
bool IsDeleteKind(int32_t kind) { return IsDeleteKind(static_cast<RequestKind>(kind)); }
bool IsAddKind(int32_t kind) { return IsAddKind(static_cast<RequestKind>(kind)); }
