// The entry actions: add, edit and delete appointments, timed notes and day notes.
#pragma once

void AppointmentAction();  // kinds 12, 17, 22
void TimedNoteAction();    // kinds 14, 19, 24
void GeneralNoteAction();  // kinds 13, 18, 23
void DailyAction();        // kinds 15, 16, 20, 21
// True when an old participant is missing from the new lists (edits).
bool RemovedParticipants();
