#pragma once

#include "orvo/store/SiteConfig.h"

void RenderDailyForm(const SiteConfig& site);
