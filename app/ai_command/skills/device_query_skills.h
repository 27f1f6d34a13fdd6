// The read-only device skills: "list_devices" (the client's device list with basic
// state) and "get_device_status" (one device or NVR channel: state, play and sound).
// Both answer from the client's cache and never contact a device.
#pragma once

#include <vector>

#include "ai_command/ai_command_skill.h"

namespace ai_command {

class ListDevicesAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "list_devices"; }
  std::string description() const override;
  std::optional<OrderedJson> schema() const override;
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;
};

class GetDeviceStatusAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "get_device_status"; }
  std::string description() const override;
  std::optional<OrderedJson> schema() const override;
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;
};

// {"type": "object", "properties": {...}} from (name, type, description) rows.
struct AiCommandSchemaProperty {
  const char* name;
  const char* type;
  const char* description;
};
OrderedJson objectSchema(std::initializer_list<AiCommandSchemaProperty> properties);
OrderedJson objectSchema(const std::vector<AiCommandSchemaProperty>& properties);

}  // namespace ai_command
