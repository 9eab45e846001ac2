#pragma once

#include <string>

#include "orvo/views/Directory.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

Answer WriteNoteForm(const SiteConfig& site, FileCache& files, const Viewer& viewer, const Directory& people, const NoteFormRequest& form);

// The note type options of a note form: both types on a new note, its own on a stored one.
std::string NoteTypeOptions(const NoteFormRequest& form);
