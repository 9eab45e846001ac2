// Steps shared by the view parsers and by the return views that entry actions build:
// parameter lookup in table order, date and number conversion with their checks, the
// preference-file defaults, and the loading of a day or week view.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvo/request/Parsed.h"
#include "orvo/store/FileOps.h"
#include "orvo/views/ViewRequests.h"
#include "orvo/store/SiteConfig.h"

// A parser's two refusals: error005 (a parameter is missing) or error004 (a parameter
// does not convert).
Refusal MissingParameter();
Refusal InvalidParameter();

// Looks the names up in the given order, each consuming its text. values receives
// one value per name found; false at the first name that is absent.
bool LookUpParameters(std::string& workingText, std::initializer_list<const char*> names,
                      std::vector<std::string>& values);

// The time slot: "timeslot", else the name a browser leaves of "&timeslot" (the byte
// 0xD7 followed by "lot"). false when neither is present.
bool LookUpTimeSlot(std::string& workingText, std::string& value);

// A date from its three texts. With today each text "Current" becomes today's.
// The year and day texts are kept as given (a page may write them back); nullopt (the
// request is refused) when the day is not 1..31, the year not 1..9999, or the month not
// an English month name.
std::optional<SentDate> ConvertDate(const std::string& yearText, const std::string& monthText,
                                    const std::string& dayText, const Date* today);

// "None" gives -1; any other text must be an integer. nullopt otherwise.
std::optional<TextNumber> ConvertNoneOrInteger(const std::string& text);
// Any text that is an integer. nullopt otherwise.
std::optional<TextNumber> ConvertInteger(const std::string& text);

// The day view of date with the two lists: neighbouring days, the day's entries and day
// notes, refresh.
DayViewRequest BuildDayView(const SiteConfig& site, FileCache& files, const SentDate& date,
                            const std::string& userIdList, const std::string& groupIdList, int32_t refresh);
// The week view around date with the two lists: the week's bounds and neighbours, seven
// days loaded, refresh.
WeekViewRequest BuildWeekView(const SiteConfig& site, FileCache& files, const SentDate& date,
                              const std::string& userIdList, const std::string& groupIdList, int32_t refresh);

// The owner whose copy an entry form shows: the first item of the user list, else the
// first item of the group list ("" when both are empty).
std::string FirstOwner(const std::string& userIdList, const std::string& groupIdList);
