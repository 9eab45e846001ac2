// Request kinds as the numbers the request layer's tables use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/calendar/Kinds.h"
#include "orvo/views/FeedView.h"

// Request kinds as numbers, until the request record holds a RequestKind.
constexpr int32_t KindNumber(RequestKind kind) { return static_cast<int32_t>(kind); }
// Computed from the enum at compile time, so these numbers follow any change of its order. None is
// also what DecideRequestKind returns when a request matches no route.
inline constexpr int32_t KindNone = KindNumber(RequestKind::None);
inline constexpr int32_t KindMain = KindNumber(RequestKind::Main);
inline constexpr int32_t KindDay = KindNumber(RequestKind::Day);
inline constexpr int32_t KindWeek = KindNumber(RequestKind::Week);
inline constexpr int32_t KindMonth = KindNumber(RequestKind::Month);
// Asked for with the view word "Edit_View"; the word "Select" has no route.
inline constexpr int32_t KindSelect = KindNumber(RequestKind::Select);
inline constexpr int32_t KindAddAppointmentForm = KindNumber(RequestKind::AddAppointmentForm);
// One form kind covers notes, while the note actions below are split into general and timed ones.
inline constexpr int32_t KindAddNoteForm = KindNumber(RequestKind::AddNoteForm);
inline constexpr int32_t KindAddDailyForm = KindNumber(RequestKind::AddDailyForm);
inline constexpr int32_t KindEditAppointmentForm = KindNumber(RequestKind::EditAppointmentForm);
inline constexpr int32_t KindEditNoteForm = KindNumber(RequestKind::EditNoteForm);
inline constexpr int32_t KindEditDailyForm = KindNumber(RequestKind::EditDailyForm);
inline constexpr int32_t KindPreferences = KindNumber(RequestKind::Preferences);
// The action kinds are routed by verb and entry type: action=Add_Note with entrytype=2 becomes
// "Add/2", which is AddTimedNote. The action's own noun does not count, so Add_Daily with
// entrytype=2 leads there too.
inline constexpr int32_t KindAddAppointment = KindNumber(RequestKind::AddAppointment);
// Entry type 3 is the general note and 2 the timed one, the reverse of the order here, so a kind
// cannot be worked out by adding the entry type to a base number.
inline constexpr int32_t KindAddGeneralNote = KindNumber(RequestKind::AddGeneralNote);
inline constexpr int32_t KindAddTimedNote = KindNumber(RequestKind::AddTimedNote);
inline constexpr int32_t KindAddDaily4 = KindNumber(RequestKind::AddDaily4);
inline constexpr int32_t KindAddDaily5 = KindNumber(RequestKind::AddDaily5);
inline constexpr int32_t KindEditAppointment = KindNumber(RequestKind::EditAppointment);
inline constexpr int32_t KindEditGeneralNote = KindNumber(RequestKind::EditGeneralNote);
inline constexpr int32_t KindEditTimedNote = KindNumber(RequestKind::EditTimedNote);
inline constexpr int32_t KindEditDaily4 = KindNumber(RequestKind::EditDaily4);
inline constexpr int32_t KindEditDaily5 = KindNumber(RequestKind::EditDaily5);
inline constexpr int32_t KindDeleteAppointment = KindNumber(RequestKind::DeleteAppointment);
inline constexpr int32_t KindDeleteGeneralNote = KindNumber(RequestKind::DeleteGeneralNote);
inline constexpr int32_t KindDeleteTimedNote = KindNumber(RequestKind::DeleteTimedNote);
inline constexpr int32_t KindDeleteDaily4 = KindNumber(RequestKind::DeleteDaily4);
inline constexpr int32_t KindDeleteDaily5 = KindNumber(RequestKind::DeleteDaily5);
// Reached when action=Edit_Preferences comes without an entrytype; the same word sent as the view
// opens the preferences page instead.
inline constexpr int32_t KindSavePreferences = KindNumber(RequestKind::SavePreferences);
// Handled as a view, without a form token, yet the driver refuses it to pages of another site and
// to users who are hidden or removed.
inline constexpr int32_t KindFeed = KindNumber(RequestKind::Feed);

// Kind groups used by several modules.
bool IsEditKind(int32_t kind);    // 17, 18, 19
bool IsDeleteKind(int32_t kind);  // 22, 23, 24
bool IsAddKind(int32_t kind);     // 12, 13, 14
