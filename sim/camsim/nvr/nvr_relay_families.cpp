// The NVR's relay settings: its Wi-Fi uplink (the networks it sees, with names as the
// raw bytes they were received in), its access point, audio volumes, LED, disk
// format, automatic adding, channel deletion and the per-channel push switch and
// recording configuration. "res" 0 on success, -1 for a request it cannot read.
#include <cstdio>
#include <span>
#include <string>

#include "nvr/nvr_state.h"
#include "sim/common/json_checks.h"

namespace camsim::nvr {
namespace {

constexpr int kUnreadable = -1;
constexpr int kWrongUserPassword = -10000;

// A member that is a whole number in range.
std::optional<int64_t> wholeIn(const ordered_json& body, const char* key, int64_t low, int64_t high) {
  if (!body.is_object() || !body.contains(key)) return std::nullopt;
  return sim::integerIn(body.at(key), low, high);
}

bool hasText(const ordered_json& body, const char* key) {
  return body.is_object() && body.contains(key) && body.at(key).is_string();
}

// A JSON string of raw bytes: quote, backslash and control bytes escaped, every other
// byte as it is (so names in Latin-1 stay Latin-1 on the wire).
std::string rawJsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string bytesOfHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The fixture's "wifi_networks": [{"ssid_hex", "haskey", "siglv", "mac"}].
std::vector<Reply> wifiList(FamilyContext& ctx, const ordered_json&) {
  std::string list;
  const auto& raw = ctx.device.config().raw;
  if (raw.contains("wifi_networks") && raw.at("wifi_networks").is_array()) {
    for (const auto& network : raw.at("wifi_networks")) {
      if (!network.is_object()) continue;
      std::string ssid;
      try {
        ssid = bytesOfHex(network.value("ssid_hex", ""));
      } catch (const std::exception&) {
        continue;
      }
      ordered_json rest = {{"haskey", network.value("haskey", 1)},
                           {"siglv", network.value("siglv", 80)},
                           {"mac", network.value("mac", "00:11:22:33:44:55")}};
      const std::string tail = rest.dump();  // {"haskey":..}: joined after the raw name
      if (!list.empty()) list += ",";
      list += "{\"ssid\":" + rawJsonString(ssid) + "," + tail.substr(1);
    }
  }
  Reply reply;
  reply.json = true;
  reply.text = "{\"wifi_getlist\":{\"res\":0,\"listinfo\":[" + list + "]}}";
  return {reply};
}

std::vector<Reply> wifiSetconf(FamilyContext& ctx, const ordered_json& body) {
  if (!hasText(body, "ssid") || !hasText(body, "psw") || !hasText(body, "mac"))
    return {resAnswer("wifi_setconf", kUnreadable)};
  ctx.device.setValue("wifi_ssid", body.at("ssid").get<std::string>());
  ctx.device.setValue("wifi_mac", body.at("mac").get<std::string>());
  // The NVR tells its sessions the network it is on now.
  return {resAnswer("wifi_setconf", 0), heartReply(ctx.device)};
}

struct StoredKey {
  const char* name;
  int64_t fallback;
  int64_t low;
  int64_t high;
};

constexpr StoredKey kApKeys[] = {
    {"zooe", 0, 0, 255}, {"channel", 6, 0, 14}, {"adaptive_channel", 1, 0, 1}, {"auto_5g", 1, 0, 1},
    {"channel_5g", 36, 0, 196}};
constexpr StoredKey kGeneralKeys[] = {{"aivalue", 50, 0, 100}, {"aovalue", 50, 0, 100}};

ordered_json readKeys(const Device& device, std::span<const StoredKey> keys) {
  ordered_json out = {{"res", 0}};
  for (const auto& key : keys) out[key.name] = storedNumber(device, std::string("nvr_") + key.name, key.fallback);
  return out;
}

// Stores the keys the body carries; every one given must be in range, and the
// required ones must be there.
int writeKeys(Device& device, const ordered_json& body, std::span<const StoredKey> keys, size_t required) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool present = body.is_object() && body.contains(keys[i].name);
    if (!present && i < required) return kUnreadable;
    if (present && !wholeIn(body, keys[i].name, keys[i].low, keys[i].high)) return kUnreadable;
  }
  for (const auto& key : keys)
    if (body.contains(key.name)) device.setValue(std::string("nvr_") + key.name, body.at(key.name).dump());
  return 0;
}

std::vector<Reply> apInfo(FamilyContext& ctx, const ordered_json&) { return {answer("ap_getinfo", readKeys(ctx.device, kApKeys))}; }
std::vector<Reply> apSetinfo(FamilyContext& ctx, const ordered_json& body) {
  return {resAnswer("ap_setinfo", writeKeys(ctx.device, body, kApKeys, 3))};
}
std::vector<Reply> generalConf(FamilyContext& ctx, const ordered_json&) {
  return {answer("general_getconf", readKeys(ctx.device, kGeneralKeys))};
}
std::vector<Reply> generalSetconf(FamilyContext& ctx, const ordered_json& body) {
  return {resAnswer("general_setconf", writeKeys(ctx.device, body, kGeneralKeys, 2))};
}

std::vector<Reply> ledStatus(FamilyContext& ctx, const ordered_json&) {
  return {answer("led_getstatus", {{"res", 0}, {"enable", storedNumber(ctx.device, "nvr_led", 1)}})};
}
std::vector<Reply> ledSetstatus(FamilyContext& ctx, const ordered_json& body) {
  const auto enable = wholeIn(body, "enable", 0, 1);
  if (!enable) return {resAnswer("led_setstatus", kUnreadable)};
  ctx.device.setValue("nvr_led", std::to_string(*enable));
  return {resAnswer("led_setstatus", 0)};
}

// Formatting needs the NVR's own password unless the fixture says it does not.
std::vector<Reply> diskFormat(FamilyContext& ctx, const ordered_json& body) {
  if (!hasText(body, "userpsw")) return {resAnswer("disk_format", kUnreadable)};
  if (diskFormatNeedsPassword(ctx.device) && body.at("userpsw").get<std::string>() != ctx.device.password())
    return {resAnswer("disk_format", kWrongUserPassword)};
  startDiskFormat(ctx.device);
  return {resAnswer("disk_format", 0)};
}

// A start while the adding is already on (the app repeats it while its dialog shows)
// lets the next waiting camera join; the NVR then tells the session with a heart.
std::vector<Reply> autoAdd(FamilyContext& ctx, const ordered_json& body) {
  const auto start = wholeIn(body, "start", 0, 1);
  if (!start) return {resAnswer("dev_autoadd", kUnreadable)};
  const bool wasOn = stored(ctx.device, "nvr_autoadd") == "1";
  ctx.device.setValue("nvr_autoadd", std::to_string(*start));
  std::vector<Reply> replies{resAnswer("dev_autoadd", 0)};
  if (*start == 1 && wasOn && joinWaitingCamera(ctx.device)) replies.push_back(heartReply(ctx.device));
  return replies;
}

std::vector<Reply> deleteChannel(FamilyContext& ctx, const ordered_json& body) {
  auto camera = body.is_object() && body.contains("del_chn") ? liveChannel(ctx.device, body.at("del_chn")) : nullptr;
  if (!camera) return {resAnswer("ipc_del", kUnreadable)};
  camera->setValue("nvr_deleted", "1");
  return {resAnswer("ipc_del", 0)};
}

std::shared_ptr<Device> channelOf(const Device& nvr, const ordered_json& body) {
  return body.is_object() && body.contains("chn") ? liveChannel(nvr, body.at("chn")) : nullptr;
}

std::vector<Reply> getPush(FamilyContext& ctx, const ordered_json& body) {
  auto camera = channelOf(ctx.device, body);
  if (!camera) return {resAnswer("ipc_getpush", kUnreadable)};
  return {answer("ipc_getpush", {{"res", 0}, {"chn", body.at("chn")}, {"push_enable", storedNumber(*camera, "push_enable", 1)}})};
}

std::vector<Reply> setPush(FamilyContext& ctx, const ordered_json& body) {
  auto camera = channelOf(ctx.device, body);
  const auto enable = wholeIn(body, "push_enable", 0, 1);
  if (!camera || !enable) return {resAnswer("ipc_setpush", kUnreadable)};
  camera->setValue("push_enable", std::to_string(*enable));
  return {resAnswer("ipc_setpush", 0)};
}

// A channel's weekly recording grid: 168 hours of "f" (none), "0" (continuous) or "1"
// (event), all "f" until the fixture or a write sets it, as on a fresh NVR.
constexpr size_t kGridHours = 168;
std::string recordGrid(const Device& camera) {
  const std::string grid = stored(camera, "rec_cus");
  return grid.empty() ? std::string(kGridHours, 'f') : grid;
}
bool validGrid(const ordered_json& body) {
  if (!hasText(body, "rec_cus")) return false;
  const std::string grid = body.at("rec_cus").get<std::string>();
  return grid.size() == kGridHours && grid.find_first_not_of("f01") == std::string::npos;
}

std::vector<Reply> getRecconf(FamilyContext& ctx, const ordered_json& body) {
  auto camera = channelOf(ctx.device, body);
  if (!camera) return {resAnswer("ipc_getrecconf", kUnreadable)};
  return {answer("ipc_getrecconf", {{"res", 0},
                                    {"chn", body.at("chn")},
                                    {"rec_mode", storedNumber(*camera, "rec_mode", 2)},
                                    {"rec_cus", recordGrid(*camera)},
                                    {"audio_enable", storedNumber(*camera, "rec_audio", 1)}})};
}

std::vector<Reply> setRecconf(FamilyContext& ctx, const ordered_json& body) {
  auto camera = channelOf(ctx.device, body);
  const auto mode = wholeIn(body, "rec_mode", 0, 2);
  const auto audio = wholeIn(body, "audio_enable", 0, 1);
  if (!camera || !mode || !audio || !validGrid(body)) return {resAnswer("ipc_setrecconf", kUnreadable)};
  camera->setValue("rec_mode", std::to_string(*mode));
  camera->setValue("rec_cus", body.at("rec_cus").get<std::string>());
  camera->setValue("rec_audio", std::to_string(*audio));
  return {resAnswer("ipc_setrecconf", 0)};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerNvrRelayFamilies) {
  registerNvrCommand("wifi_getlist", wifiList);
  registerNvrCommand("wifi_setconf", wifiSetconf);
  registerNvrCommand("ap_getinfo", apInfo);
  registerNvrCommand("ap_setinfo", apSetinfo);
  registerNvrCommand("general_getconf", generalConf);
  registerNvrCommand("general_setconf", generalSetconf);
  registerNvrCommand("led_getstatus", ledStatus);
  registerNvrCommand("led_setstatus", ledSetstatus);
  registerNvrCommand("disk_format", diskFormat);
  registerNvrCommand("dev_autoadd", autoAdd);
  registerNvrCommand("ipc_del", deleteChannel);
  registerNvrCommand("ipc_getpush", getPush);
  registerNvrCommand("ipc_setpush", setPush);
  registerNvrCommand("ipc_getrecconf", getRecconf);
  registerNvrCommand("ipc_setrecconf", setRecconf);
}

}  // namespace camsim::nvr
