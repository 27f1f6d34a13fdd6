// Fuzz target for the AI rule configuration a device reports: arbitrary bytes as an
// AI configuration reply whose "AiCfg" is decoded, and as the "AiCfg" text itself.
// A decoded configuration is always a JSON object, and dumps without throwing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_util.h"
#include "device/command_result.h"
#include "device/commands/detect/ai_config_text.h"
#include "fuzz_target.h"

namespace {

void check(std::string_view text) {
  const auto config = device::detect::decodeAiConfig(text);
  if (!config) return;
  if (!config->is_object() || text.size() > device::detect::kAiConfigMaxBytes) std::abort();
  (void)core::json::dump(*config);
}

}  // namespace

int ai_config_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const device::CommandResult reply{true, 0x60D1, bytes, -1};
  const device::ReplyMap map = reply.getMap();
  check(map.value("AiCfg", "{}"));
  check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

std::vector<std::string> ai_config_fuzz_seeds() {
  return {
      "var cmd=2400;\r\nvar command=1;\r\nvar result=0;\r\nvar AiType=3;\r\n"
      "var AiCfg=\"{\"enable\":1,\"sensitive\":2,\"areaframe\":[{\"x\":10,\"y\":20},{\"x\":90,\"y\":80}]}\";\r\n",
      "AiCfg=\"{}\";",
      "AiCfg=\"[1,2,3]\";",
      "AiCfg=\"{\"a\":{\"b\":{\"c\":{\"d\":{\"e\":{\"f\":{\"g\":{\"h\":{\"i\":{\"j\":{\"k\":{\"l\":{\"m\":{\"n\":{\"o\":{\"p\":1}}}}}}}}}}}}}}}}\";",
      "AiCfg=\"{\"enable\":1e999999,\"s\":\"\\ud800\"}\";",
      "{\"enable\":0,\"lightLed\":1,\"alarmLed\":0}",
      "AiCfg=\"{\"enable\":\";",
      "",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(ai_config_fuzz, deviceSmokePlan(ai_config_fuzz_seeds()))
