// Steps the view and action parsers share: parameter lookup in table order, and date and
// number conversion with their checks. No file is read here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "orvo/request/Parsed.h"
#include "orvo/views/ViewRequests.h"

// A parser's two refusals: error005 (a parameter is missing) or error004 (a parameter
// does not convert).
Refusal MissingParameter();
Refusal InvalidParameter();

// Looks the names up in the given order, each consuming its text: one value per name,
// or nothing at the first name that is absent.
std::optional<std::vector<std::string>> LookUpParameters(std::string& workingText,
                                                         std::initializer_list<const char*> names);

// The time slot: "timeslot", else the name a browser leaves of "&timeslot" (the byte
// 0xD7 followed by "lot"). Nothing when neither is present.
std::optional<std::string> LookUpTimeSlot(std::string& workingText);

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
