#pragma once
void RenderNoteForm();
