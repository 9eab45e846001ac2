#pragma once

#include <string>

void RenderNoteForm();

// The note type options of the current note form request (kinds 6 and 9).
std::string NoteTypeOptions();
