/*
 * Declares a page function that needs just the site configuration.
 */
#pragma once

#include "orvo/store/SiteConfig.h"

void RenderSelectPage(const SiteConfig& site);
