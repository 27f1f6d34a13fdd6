// Control lines on camsim's standard input (docs/camsim.md): each is read with its
// depth checked before parsing, and every member a command uses is checked for its
// kind before any is read, so a bad line is refused with a message and never ends
// camsim.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace camsim {

// The line as a JSON object; none, with *error, for anything else.
std::optional<nlohmann::ordered_json> readControlLine(std::string_view line, std::string* error);

// Whether the command is an object with a "cmd" text and every other member it has
// is of the kind the commands take ("device" a text, "reply_id" 0 .. 2^32-1, ...).
// False, with *error naming the first member that is not.
[[nodiscard]] bool checkControlMembers(const nlohmann::ordered_json& command, std::string* error);

// The command's "cmd" text, "" when it has none.
std::string controlName(const nlohmann::ordered_json& command);

}  // namespace camsim
