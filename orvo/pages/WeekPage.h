#pragma once

#include "orvo/store/SiteConfig.h"

void RenderWeekPage(const SiteConfig& site);
