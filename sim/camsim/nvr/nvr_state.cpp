/*
 * Keeps the state shared by the NVR command handlers and shapes their JSON replies. State lives as
 * named text values on the NVR and its channel cameras; stored() and storedNumber() read it back,
 * with a fallback for what was never set. Deleted and waiting cameras stay in the NVR's channel
 * map and are only filtered out by their marks. registerNvrCommand() puts the handlers in the
 * family registry, and heartReply() gathers the zone, uplink and live channels into one message.
 */
#include "nvr/nvr_state.h"

#include <algorithm>
#include <chrono>

#include "control/control_state.h"
#include "p2p/p2p_types.h"
#include "sim/common/json_checks.h"

namespace camsim::nvr {
namespace {

constexpr const char* kZoneValue = "nvr_zone";
constexpr const char* kDeletedValue = "nvr_deleted";

}  // namespace

// Status values are searched before parameter values, so a name present in both yields the status
// one. A value stored as empty text is returned as such, not replaced by the fallback.
std::string stored(const Device& device, const std::string& name, const std::string& fallback) {
  for (const auto& [key, value] : device.statusValues())
    if (key == name) return value;
  for (const auto& [key, value] : device.paramValues())
    if (key == name) return value;
  return fallback;
}

int64_t storedNumber(const Device& device, const std::string& name, int64_t fallback) {
  const std::string text = stored(device, name);
  try {
    size_t used = 0;
    const int64_t value = std::stoll(text, &used);
    // The whole text must be a number: "12" gives 12, while "12a" gives the fallback. Empty or
    // overflowing text makes stoll throw and ends at the fallback too.
    return used == text.size() ? value : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

std::vector<std::pair<int, std::shared_ptr<Device>>> liveChannels(const Device& nvr) {
  std::vector<std::pair<int, std::shared_ptr<Device>>> out;
  for (const auto& [chn, camera] : nvr.channels())
    if (stored(*camera, kDeletedValue) != "1" && stored(*camera, kWaitingValue) != "1") out.emplace_back(chn, camera);
  return out;
}

// Admits at most one camera per call, the first waiting one in channel order; false means none was
// waiting.
bool joinWaitingCamera(Device& nvr) {
  for (const auto& [chn, camera] : nvr.channels())
    if (stored(*camera, kWaitingValue) == "1") {
      camera->setValue(kWaitingValue, "0");
      return true;
    }
  return false;
}

// Null covers a number that is unreadable or outside 0 to 255, an absent channel, and a deleted or
// waiting camera, so callers need a single check.
std::shared_ptr<Device> liveChannel(const Device& nvr, const ordered_json& chn) {
  const auto number = sim::integerIn(chn, 0, 255);
  if (!number) return nullptr;
  auto camera = nvr.channel(static_cast<int>(*number));
  if (!camera || stored(*camera, kDeletedValue) == "1" || stored(*camera, kWaitingValue) == "1") return nullptr;
  return camera;
}

int addState(const Device& camera) {
  // A dropped link is tested first because it outweighs the wake state: even an online camera then
  // reports 2.
  if (camera.linkFault() == Device::LinkFault::dropped) return 2;
  switch (camera.wakeState()) {
    case P2P_WAKE_ONLINE: return 1;
    case P2P_WAKE_SLEEP:
    case P2P_WAKE_DEEPSLEEP: return 3;
    default: return 2;
  }
}

int zoneCode(const Device& nvr) {
  const int fallback = nvr.config().raw.value("time_zone", kUtcZoneCode);
  return static_cast<int>(storedNumber(nvr, kZoneValue, fallback));
}

void setZoneCode(Device& nvr, int code) {
  // A code out of range is ignored without notice and the old zone stays.
  if (code >= 0 && code <= kMaxZoneCode) nvr.setValue(kZoneValue, std::to_string(code));
}

namespace {
constexpr int kDiskInUse = 2;
constexpr int kDiskFormatting = 3;

// A steady clock keeps a change of the system time from stretching or cutting short a running
// format.
int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

int diskStatus(const Device& nvr) {
  const auto until = nvr.familyValue("disk_format_until");
  // Once a format has been started, its end time decides the status and the configured
  // "disk_status" is no longer read.
  if (until && !until->empty()) {
    const auto end = control::wholeNumber(*until);
    return end && steadyMs() < *end ? kDiskFormatting : kDiskInUse;
  }
  return static_cast<int>(std::clamp<int64_t>(nvr.config().raw.value("disk_status", int64_t{kDiskInUse}), -1, 99));
}

void startDiskFormat(Device& nvr) {
  // The configured duration is held between 0 and 600000 ms, ten minutes; 0 makes the format
  // finish at once.
  const int64_t ms = std::clamp<int64_t>(nvr.config().raw.value("disk_format_ms", nvr.duration("diskFormatMs").count()), 0, 600000);
  nvr.setValue("disk_remain", std::to_string(storedNumber(nvr, "disk_space", kDefaultDiskSpace)));
  // Stores the end time rather than a flag, so no timer is needed: diskStatus() compares it with
  // the clock at each query.
  nvr.setFamilyValue("disk_format_until", std::to_string(steadyMs() + ms));
}

bool diskFormatNeedsPassword(const Device& nvr) { return nvr.config().raw.value("disk_format_password", 1) != 0; }

Reply heartReply(const Device& nvr) {
  ordered_json body;
  // Minutes with the sign turned round: a code 8 above kUtcZoneCode gives -(8) * 60 = -480.
  body["timezone"] = -(zoneCode(nvr) - kUtcZoneCode) * 60;
  // The uplink: the fixture's "uplink" {"nettype", "signal", "wifiname"}; a Wi-Fi
  // joined by wifi_setconf names its network from then on.
  const auto& raw = nvr.config().raw;
  const auto uplink = raw.contains("uplink") && raw.at("uplink").is_object() ? raw.at("uplink") : ordered_json::object();
  body["nettype"] = uplink.value("nettype", 0);
  body["signal"] = uplink.value("signal", 100);
  const std::string joined = stored(nvr, "wifi_ssid");
  body["wifiname"] = joined.empty() ? uplink.value("wifiname", std::string()) : joined;
  ordered_json channels = ordered_json::object();
  for (const auto& [chn, camera] : liveChannels(nvr)) {
    // A channel entry's "heart" replaces the reported network ({"nettype": 0, "signal":
    // 100}) and may force "addstate".
    const auto& raw = camera->config().raw;
    ordered_json info = {{"addstate", addState(*camera)}, {"nettype", 0}, {"signal", 100}};
    if (raw.contains("heart")) {
      // Both defaults go first, so a "heart" of {"signal": 40} reports no nettype at all, while
      // addstate stays unless it is overridden.
      info.erase("nettype");
      info.erase("signal");
      for (const auto& [key, value] : raw.at("heart").items()) info[key] = value;
    }
    channels[std::to_string(chn)] = info;
  }
  body["chninfo"] = channels;
  return answer("heart", body);
}

void registerNvrCommand(const std::string& key, CommandHandler handler) {
  registerFamily("nvr:" + key, [key, handler](FamilyContext& ctx, const Request& request) -> std::vector<Reply> {
    // A canned reply is looked up before the NVR check, so it answers on any device that
    // configures one and the handler does not run.
    const auto& canned = ctx.device.config().nvrReplies;
    if (canned.contains(key)) return {answer(key, canned.at(key))};
    if (!ctx.device.isNvr()) return {};
    // at() throws when the key is missing, so the request's JSON must hold the command under its
    // own name.
    return handler(ctx, request.json.at(key));
  });
}

Reply answer(const std::string& key, ordered_json body) {
  ordered_json reply;
  reply[key] = std::move(body);
  return Reply::jsonObject(reply);
}

// For example, "reboot" with code 0 becomes {"reboot": {"res": 0}}.
Reply resAnswer(const std::string& key, int code) { return answer(key, {{"res", code}}); }

}  // namespace camsim::nvr
