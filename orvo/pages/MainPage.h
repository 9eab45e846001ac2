#pragma once

#include "orvo/store/SiteConfig.h"

void RenderMainPage(const SiteConfig& site);
