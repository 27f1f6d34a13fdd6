#include "device/commands/login_reply.h"

#include "device/command_result.h"

namespace device {
namespace {

bool holdsOnlyResult(const ReplyMap& map) { return map.size() == 1 && map.contains("result"); }
bool holdsUserCounts(const ReplyMap& map) {
  return map.contains("result") && map.contains("current_users") && map.contains("max_support_users");
}

}  // namespace

bool isLoginReply(bool nvr, const std::string& deviceId, int cmd, const std::vector<uint8_t>& data) {
  if (!nvr && cmd == kStatusReplyId) return true;
  if (cmd != kStatusReplyId && cmd != kTransCmdReplyId) return false;
  const ReplyMap map = CommandResult{true, cmd, data, -1}.getMap();
  if (!nvr) return holdsOnlyResult(map) || holdsUserCounts(map);
  return holdsOnlyResult(map) || map.value("devtype") == "nvr" || map.value("vuid") == deviceId ||
         map.contains("maxchn") || (cmd == kTransCmdReplyId && holdsUserCounts(map));
}

}  // namespace device
