// Desktop entries (the freedesktop.org "Desktop Entry" files, *.desktop): the launchers
// the desktop shortcut and the notifications' application entry are. Writing escapes
// every value by the format's rules, so that a name or a path (a newline, a quote, a
// "$(...)") can neither add a key nor change the command; reading takes any text (a
// file someone else put there) and never fails on it, answering none for what is not
// an entry. No Qt.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace desktop_entry {

// A larger file is not an entry of ours.
inline constexpr size_t kMaxEntryBytes = 64 * 1024;

// A string value: "\" "\\", newline "\n", tab "\t", carriage return "\r", a blank at
// either end "\s" (readers trim the plain ones).
std::string escapeValue(std::string_view value);
// The reverse; unknown escapes are kept as they are.
std::string unescapeValue(std::string_view raw);

// The Exec value of a command line (before the string escape): each argument in double
// quotes when it holds a reserved character, with '"', '`', '$' and '\' escaped inside,
// and every '%' doubled.
std::string execValue(const std::vector<std::string>& arguments);
// The arguments of an Exec value (after the string unescape); none when it is malformed
// (an open quote, a field code, an unescaped reserved character outside quotes).
std::optional<std::vector<std::string>> execArguments(std::string_view value);

// The keys of the "[Desktop Entry]" group, values unescaped; none when the text is not
// a desktop entry (too long, not UTF-8 text, no such group first, a line that is
// neither a comment, a group nor a key).
std::optional<std::map<std::string, std::string>> parse(std::string_view text);

// The text of an entry: "[Desktop Entry]", then each key with its value escaped as a
// string ("Exec" takes the value of execValue, escaped the same way).
std::string write(const std::vector<std::pair<std::string, std::string>>& keys);

// A file name for a display name: the characters < > : " / \ | ? * and those below 0x20
// become "_", trailing dots and blanks go, an empty result becomes `fallback`, and
// `extension` (".desktop") is appended unless the name ends with it (in any case).
std::string fileNameFor(std::string_view name, std::string_view fallback, std::string_view extension);

}  // namespace desktop_entry
