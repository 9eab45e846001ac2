#pragma once

#include "orvo/store/SiteConfig.h"

void RenderPreferencesPage(const SiteConfig& site);
void SavePreferences(const SiteConfig& site);
