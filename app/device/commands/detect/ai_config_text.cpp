#include "device/commands/detect/ai_config_text.h"

#include "core/json_util.h"

namespace device::detect {

std::optional<nlohmann::json> decodeAiConfig(std::string_view text) {
  if (text.size() > kAiConfigMaxBytes) return std::nullopt;
  auto parsed = core::json::parseBounded(text, kAiConfigMaxDepth);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

}  // namespace device::detect
