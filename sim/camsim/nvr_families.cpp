// NVR JSON commands: replies from the fixture's "nvr_replies", and the heartbeat and
// channel list built from the NVR's channel cameras when the fixture gives none.
#include <string>

#include "family_registry.h"
#include "p2p/p2p_types.h"
#include "sim/common/json_checks.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

// Zone codes run from 0 (UTC-12) to 720 + 14 hours (UTC+14).
constexpr int64_t kMaxZoneCode = 720 + 14 * 60;

// Channel state as the NVR reports it: 1 online, 2 offline, 3 asleep.
int addState(const Device& camera) {
  switch (camera.wakeState()) {
    case P2P_WAKE_ONLINE: return 1;
    case P2P_WAKE_SLEEP:
    case P2P_WAKE_DEEPSLEEP: return 3;
    default: return 2;
  }
}

std::string statusText(const Device& camera, const std::string& name) {
  for (const auto& [key, value] : camera.statusValues())
    if (key == name) return value;
  return {};
}

ordered_json heart(const Device& nvr, const ordered_json& request) {
  ordered_json body;
  // The NVR keeps the zone it is told (a code of 720 + minutes east) and reports it
  // back in seconds west.
  const auto& told = request.at("heart");
  int64_t seconds = 0;
  if (told.is_object() && told.contains("timezone")) {
    if (const auto code = sim::integerIn(told.at("timezone"), 0, kMaxZoneCode)) seconds = -(*code - 720) * 60;
  }
  body["timezone"] = seconds;
  body["nettype"] = 0;
  body["signal"] = 100;
  body["wifiname"] = "";
  ordered_json channels = ordered_json::object();
  for (const auto& [chn, camera] : nvr.channels())
    channels[std::to_string(chn)] = {{"addstate", addState(*camera)}, {"nettype", 0}, {"signal", 100}};
  body["chninfo"] = channels;
  return {{"heart", body}};
}

ordered_json channelList(const Device& nvr) {
  ordered_json channels = ordered_json::object();
  for (const auto& [chn, camera] : nvr.channels()) {
    channels[std::to_string(chn)] = {{"ip", statusText(*camera, "ip")},
                                     {"vuid", camera->id()},
                                     {"name", statusText(*camera, "alias")},
                                     {"sensornum", 1},
                                     {"protocol", 0},
                                     {"addstate", addState(*camera)}};
  }
  return {{"list", {{"chninfo", channels}}}};
}

std::vector<Reply> nvrCommand(FamilyContext& ctx, const Request& request) {
  const std::string key = request.name.substr(std::string("nvr:").size());
  const auto& canned = ctx.device.config().nvrReplies;
  if (canned.contains(key)) {
    ordered_json reply;
    reply[key] = canned.at(key);
    return {Reply::jsonObject(reply)};
  }
  if (!ctx.device.isNvr()) return {};
  if (key == "heart") return {Reply::jsonObject(heart(ctx.device, request.json))};
  if (key == "list") return {Reply::jsonObject(channelList(ctx.device))};
  return {};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerNvrFamilies) { registerFamily("nvr:*", nvrCommand); }

}  // namespace camsim
