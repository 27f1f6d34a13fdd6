/*
 * Looks up command parameters in arrival order and builds the text of replies, either as "var"
 * statements or as dumped JSON.
 */
#include "request.h"

#include <cctype>

namespace camsim {
namespace {

// Decides whether a value is written bare or in quotes: "-12" is bare, while "", "-", "1.5" and
// anything over 18 characters are quoted.
bool looksNumeric(const std::string& value) {
  if (value.empty() || value.size() > 18) return false;
  std::size_t i = value[0] == '-' ? 1 : 0;
  if (i == value.size()) return false;
  for (; i < value.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return false;
  return true;
}

}  // namespace

bool Request::has(std::string_view key) const {
  for (const auto& [name, value] : params)
    if (name == key) return true;
  return false;
}

// The first of several equal names wins, and a parameter present with an empty value gives "", not
// the fallback.
std::string Request::param(std::string_view key, std::string_view fallback) const {
  for (const auto& [name, value] : params)
    if (name == key) return value;
  return std::string(fallback);
}

Reply Reply::values(uint32_t id, const ValueList& values) {
  Reply reply;
  reply.id = id;
  for (const auto& [name, value] : values) {
    reply.text += "var " + name + "=";
    reply.text += looksNumeric(value) ? value : "\"" + value + "\"";
    reply.text += ";\r\n";
  }
  return reply;
}

Reply Reply::jsonObject(const nlohmann::ordered_json& object) {
  Reply reply;
  reply.id = 0;
  reply.json = true;
  reply.text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return reply;
}

}  // namespace camsim
