// Reading a device's CGI reply text (statements `var name="value";`) and comparing day
// texts. Pure functions over outside bytes; the fuzz target builds them alone.
#pragma once

#include <map>
#include <string>

namespace model::settings {

// Line breaks removed, split at ";"; each piece with "=" gives the name (trimmed, then
// every "var " removed) and the value (trimmed, every double quote removed); text after
// a second "=" is dropped; the first statement of a name wins.
std::map<std::string, std::string> replyStatements(const std::string& reply);

// True when the calendar day of the first ten characters of `dateTime` (yyyy-MM-dd)
// lies strictly after the date-time `day`; false when either cannot be read.
bool dayAfter(const std::string& day, const std::string& dateTime);

}  // namespace model::settings
