// Handlers of single "trans_cmd_string.cgi" cmds. The family echoes "cmd" and
// "command" (or "action") and then writes the handler's verdict and values; fixture
// values of the cmd still follow and may force the verdict.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "family_registry.h"

namespace camsim {

struct TransCmdAnswer {
  std::string result = "0";
  ValueList values;
};

using TransCmdHandler = std::function<void(FamilyContext& context, const Request& request, TransCmdAnswer& answer)>;

void registerTransCmd(const std::string& cmd, TransCmdHandler handler);
const TransCmdHandler* findTransCmd(std::string_view cmd);

}  // namespace camsim
