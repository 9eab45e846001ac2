#pragma once

#include "orvo/store/ErrorPages.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WriteMainPage(const SiteConfig& site, const Viewer& viewer);
