// NVR JSON commands without a family of their own (sim/camsim/nvr/ has the NVR's
// commands): the fixture's "nvr_replies" entry for the key, else no answer.
#include <string>

#include "family_registry.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

std::vector<Reply> cannedNvrReply(FamilyContext& ctx, const Request& request) {
  const std::string key = request.name.substr(std::string("nvr:").size());
  const auto& canned = ctx.device.config().nvrReplies;
  if (!canned.contains(key)) return {};
  ordered_json reply;
  reply[key] = canned.at(key);
  return {Reply::jsonObject(reply)};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerNvrFamilies) { registerFamily("nvr:*", cannedNvrReply); }

}  // namespace camsim
