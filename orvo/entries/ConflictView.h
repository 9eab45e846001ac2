#pragma once

#include "orvo/entries/ConflictCheck.h"

void RenderConflictPage(const tCheckList& list);
