/*
 * Checks control commands in two steps: a line is first parsed into one JSON object, then its
 * known members are checked for their kinds. Both steps report failure through the caller's error
 * text, which must not be null.
 */
#include "control_line.h"

#include <cstdint>

#include "sim/common/json_checks.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

enum class Kind { Text, Object, Boolean, ReplyId, Milliseconds };

// The longest link drop a control line asks for: an hour.
constexpr int64_t kMaxDropMs = 3600000;

// One row of the member table; `what` ends the message, as in "ms" must be a whole number of
// milliseconds from 1 to 3600000.
struct MemberKind {
  const char* name;
  Kind kind;
  const char* what;  // for the message
};

// The members the control commands read, and their kinds. "json" (a push's JSON) and
// "seq" (copied to the log) may be anything.
constexpr MemberKind kMembers[] = {
    {"cmd", Kind::Text, "a text"},         {"device", Kind::Text, "a text"},
    {"text", Kind::Text, "a text"},        {"state", Kind::Text, "a text"},
    {"values", Kind::Object, "an object"}, {"fragment", Kind::Boolean, "true or false"},
    {"reply_id", Kind::ReplyId, "a whole number from 0 to 4294967295"},
    {"ms", Kind::Milliseconds, "a whole number of milliseconds from 1 to 3600000"},
};

bool hasKind(const ordered_json& value, Kind kind) {
  switch (kind) {
    case Kind::Text: return value.is_string();
    case Kind::Object: return value.is_object();
    case Kind::Boolean: return value.is_boolean();
    // The limits here and the wording in kMembers are written separately, so a change to one needs
    // the other.
    case Kind::ReplyId: return sim::integerIn(value, 0, UINT32_MAX).has_value();
    case Kind::Milliseconds: return sim::integerIn(value, 1, kMaxDropMs).has_value();
  }
  return false;
}

}  // namespace

std::optional<ordered_json> readControlLine(std::string_view line, std::string* error) {
  if (!sim::jsonDepthWithin(line)) {
    *error = "a control line nested too deep";
    return std::nullopt;
  }
  // Parses without exceptions: bad or empty text comes back discarded and is refused below.
  auto command = ordered_json::parse(line, nullptr, false);
  if (command.is_discarded() || !command.is_object()) {
    *error = "a control line is one JSON object";
    return std::nullopt;
  }
  return command;
}

bool checkControlMembers(const ordered_json& command, std::string* error) {
  if (!command.is_object() || !command.contains("cmd")) {
    *error = "a control command is an object with a \"cmd\" text";
    return false;
  }
  // Absent members pass, as do names outside the table. A member present as null fails, and the
  // first mismatch in table order is the one reported.
  for (const MemberKind& member : kMembers) {
    const auto it = command.find(member.name);
    if (it != command.end() && !hasKind(*it, member.kind)) {
      *error = std::string("\"") + member.name + "\" must be " + member.what;
      return false;
    }
  }
  return true;
}

// Usable on a command that has not been checked: a non-object, or a "cmd" that is absent or not
// text, gives an empty name.
std::string controlName(const ordered_json& command) {
  if (!command.is_object()) return {};
  const auto it = command.find("cmd");
  return it != command.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace camsim
