// Where an entry change puts the entry, and where the entry it changes lies.
#pragma once

#include "orvo/calendar/Dates.h"
#include "orvo/store/Writing.h"

// Change has Date, OldDate, EntryId, EntryIdOld, and Start, StartOld unless it is a day note's.
template <typename Change>
EntryPlace NewPlaceOf(const Change& change) {
  EntryPlace place{change.Date.Value, 0, change.EntryId.Text};
  if constexpr (requires { change.Start; }) place.Slot = change.Start.Value;
  return place;
}

template <typename Change>
EntryPlace OldPlaceOf(const Change& change) {
  EntryPlace place{change.OldDate.Value, 0, NumberText(change.EntryIdOld.Value)};
  if constexpr (requires { change.StartOld; }) place.Slot = change.StartOld.Value;
  return place;
}
