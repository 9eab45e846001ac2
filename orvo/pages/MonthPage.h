#pragma once

#include "orvo/store/SiteConfig.h"

void RenderMonthPage(const SiteConfig& site);
