#pragma once

#include "orvo/store/SiteConfig.h"

void RenderAppointmentForm(const SiteConfig& site);
