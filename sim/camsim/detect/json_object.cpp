/*
 * Applies the cheap size limit first, then the nesting check, and parses with exceptions off, so
 * malformed text yields a discarded value.
 */
#include "json_object.h"

#include "sim/common/json_checks.h"

namespace camsim::detect {

std::optional<nlohmann::ordered_json> readJsonObject(std::string_view text) {
  if (text.size() > kMaxJsonValueBytes || !sim::jsonDepthWithin(text)) return std::nullopt;
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace camsim::detect
