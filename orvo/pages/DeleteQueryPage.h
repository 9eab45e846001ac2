/*
 * Declares one page writer under one name for three kinds of changed entry, where the type of the
 * action record picks the overload.
 */
#pragma once

#include <string>

#include "orvo/entries/ActionOutcomes.h"
#include "orvo/entries/Changes.h"
#include "orvo/store/ErrorPages.h"
#include "orvo/store/FileOps.h"
#include "orvo/store/SiteConfig.h"
#include "orvo/store/Viewer.h"

// A span is never asked about: its edit takes it from everyone who held it.
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const AppointmentChange& action, const RemovedFromEntry& removed);
// For a note without a start: the page carries "0" as its old start and duration.
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const GeneralNoteChange& action, const RemovedFromEntry& removed);
// For a note with a start, which the page repeats.
Answer WriteDeleteQueryPage(const SiteConfig& site, FileCache& files, const Viewer& viewer,
                            const TimedNoteChange& action, const RemovedFromEntry& removed);
