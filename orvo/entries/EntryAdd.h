// The entry actions: add, edit and delete appointments, timed notes and day notes.
#pragma once

#include "orvo/store/SiteConfig.h"

void AppointmentAction(const SiteConfig& site);  // kinds 12, 17, 22
void TimedNoteAction(const SiteConfig& site);    // kinds 14, 19, 24
void GeneralNoteAction(const SiteConfig& site);  // kinds 13, 18, 23
void DailyAction(const SiteConfig& site);        // kinds 15, 16, 20, 21
// True when an old participant is missing from the new lists (edits).
bool RemovedParticipants();
