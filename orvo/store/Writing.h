// Writing and removing appointments and timed notes for one participant.
#pragma once

#include <cstdint>
#include <string>

#include "orvo/store/StoreLayout.h"
#include "orvo/views/DatUtils.h"

void EnsureYearFile(int32_t participantId, const std::string& yearText);
void EnsureDayFile(int32_t participantId, const std::string& yearText);
// From the appointment action record of the current request.
void WriteAppointment(int32_t participantId);
void RemoveAppointment(int32_t participantId);
// From the timed-note action record, or the appointment record during a conversion
// (date, start, entry id and text given explicitly then).
void WriteTimedNote(int32_t participantId, const tDate& date, int32_t startSlot, const std::string& entryIdText,
                    const std::string& text);
void RemoveTimedNote(int32_t participantId);
bool ClearRun(std::string& buffer, tPosition position, bool clearStart);
void DropParticipant(const std::string& entryIdText, int32_t participantId, bool keepEmpty);
