#pragma once

#include <string>

#include "orvo/store/SiteConfig.h"

void RenderNoteForm(const SiteConfig& site);

// The note type options of the current note form request (kinds 6 and 9).
std::string NoteTypeOptions();
