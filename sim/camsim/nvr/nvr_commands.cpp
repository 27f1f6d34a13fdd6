// The NVR's own JSON commands: heart, devinfo, channel list, channel wake-up, the
// binding query, PTZ, disk list, channel rename, reboot, time set and upgrade. The
// channel list and the heart come from the channel cameras; what a command sets is
// what the next command reads.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "control/ptz_state.h"
#include "nvr/nvr_state.h"
#include "p2p/device_server.h"
#include "p2p/p2p_types.h"
#include "sim/common/json_checks.h"

namespace camsim::nvr {
namespace {

constexpr int kRefused = -1;
constexpr int kRebootCloseMs = 100;
constexpr int kProgressStep = 25;

std::vector<Reply> heart(FamilyContext& ctx, const ordered_json& body) {
  // An NVR that is told a zone keeps it; "{}" asks for the one it keeps.
  if (body.is_object() && body.contains("timezone"))
    if (const auto code = sim::integerIn(body.at("timezone"), 0, kMaxZoneCode)) setZoneCode(ctx.device, int(*code));
  return {heartReply(ctx.device)};
}

// The fixture's "devinfo" values over the defaults.
std::vector<Reply> devinfo(FamilyContext& ctx, const ordered_json&) {
  ordered_json info = {{"halt_ver", "H1.0"}, {"soft_ver", "V2.0.0"}, {"dev_type", "nvr"}};
  const auto& raw = ctx.device.config().raw;
  if (raw.contains("devinfo") && raw.at("devinfo").is_object())
    for (const auto& [key, value] : raw.at("devinfo").items()) info[key] = value;
  // An installed upgrade's version wins over the fixture's.
  if (const std::string installed = stored(ctx.device, "installed_soft_ver"); !installed.empty())
    info["soft_ver"] = installed;
  return {answer("devinfo", info)};
}

std::vector<Reply> channelList(FamilyContext& ctx, const ordered_json&) {
  ordered_json channels = ordered_json::object();
  // A multi-sensor camera takes several channels: the fixture names the camera by
  // `camera_id` on each and its sensor count by `sensornum`.
  for (const auto& [chn, camera] : liveChannels(ctx.device)) {
    const auto& raw = camera->config().raw;
    const std::string vuid = raw.contains("camera_id") && raw.at("camera_id").is_string()
                                  ? raw.at("camera_id").get<std::string>()
                                                                               : camera->id();
    const int64_t sensors = raw.contains("sensornum") && raw.at("sensornum").is_number_integer()
                                ? raw.at("sensornum").get<int64_t>()
                                : 1;
    channels[std::to_string(chn)] = {{"ip", stored(*camera, "ip", "192.168.8." + std::to_string(100 + chn))},
                                     {"vuid", vuid},
                                     {"name", stored(*camera, "alias")},
                                     {"sensornum", sensors},
                                     {"protocol", 0},
                                     {"addstate", addState(*camera)}};
  }
  return {answer("list", {{"chninfo", channels}})};
}

// Wakes the channel camera; the NVR then tells its sessions with a heart.
std::vector<Reply> wakeup(FamilyContext& ctx, const ordered_json& body) {
  auto camera = body.is_object() && body.contains("chn") ? liveChannel(ctx.device, body.at("chn")) : nullptr;
  if (!camera) return {resAnswer("wakeup", kRefused)};
  const bool changed = camera->wakeState() != P2P_WAKE_ONLINE;
  camera->setWakeState(P2P_WAKE_ONLINE);
  std::vector<Reply> replies{answer("wakeup", {{"res", 0}, {"chn", body.at("chn")}})};
  if (changed) replies.push_back(heartReply(ctx.device));
  return replies;
}

// "0" for the user the NVR was bound to (set_ipc_binding_info.cgi), else "-1".
std::vector<Reply> bindingQuery(FamilyContext& ctx, const ordered_json& body) {
  const std::string bound = stored(ctx.device, "bound_userid");
  const bool ours = body.is_object() && body.contains("U") && body.at("U").is_string() && !bound.empty() &&
                    body.at("U").get<std::string>() == bound;
  return {answer("bind_res", {{"res", ours ? "0" : "-1"}})};
}

std::vector<Reply> ptz(FamilyContext& ctx, const ordered_json& body) {
  auto camera = body.is_object() && body.contains("chn") ? liveChannel(ctx.device, body.at("chn")) : nullptr;
  if (!camera || !body.contains("command") || !sim::integerIn(body.at("command"), INT32_MIN, INT32_MAX))
    return {resAnswer("ipc_ptz", kRefused)};
  const int64_t command = body.at("command").get<int64_t>();
  const int64_t param = body.contains("param") && sim::integerIn(body.at("param"), INT32_MIN, INT32_MAX)
                            ? body.at("param").get<int64_t>()
                            : 0;
  if (!control::applyNvrPtz(*camera, command, param)) return {resAnswer("ipc_ptz", kRefused)};
  camera->setValue("ptz_command", std::to_string(command));
  return {answer("ipc_ptz", {{"res", 0}, {"chn", body.at("chn")}})};
}

std::vector<Reply> diskInfo(FamilyContext& ctx, const ordered_json&) {
  const int64_t space = storedNumber(ctx.device, "disk_space", ctx.device.config().raw.value("disk_space", kDefaultDiskSpace));
  const int64_t remain = storedNumber(ctx.device, "disk_remain", space / 2);
  const int status = diskStatus(ctx.device);
  // "disk_count" disks (1 unless the fixture names more), all of the same size, keyed
  // from "1" as the NVR numbers them.
  const int64_t count = std::clamp<int64_t>(ctx.device.config().raw.value("disk_count", int64_t{1}), 0, 8);
  ordered_json disks = ordered_json::object();
  for (int64_t i = 0; i < count; ++i)
    disks[std::to_string(i + 1)] = {{"devName", std::string("sd") + static_cast<char>('a' + i)},
                                    {"diskSpace", space},
                                    {"remainSpace", remain},
                                    {"diskStatus", status}};
  return {answer("disk_info", {{"res", 0}, {"disk", disks}})};
}

std::vector<Reply> osdName(FamilyContext& ctx, const ordered_json& body) {
  auto camera = body.is_object() && body.contains("chn") ? liveChannel(ctx.device, body.at("chn")) : nullptr;
  if (!camera || !body.contains("osdname") || !body.at("osdname").is_string())
    return {resAnswer("ipc_osdname", kRefused)};
  camera->setValue("alias", body.at("osdname").get<std::string>());
  return {resAnswer("ipc_osdname", 0)};
}

// Answers, then the session it came on closes (the NVR restarts).
std::vector<Reply> reboot(FamilyContext& ctx, const ordered_json&) {
  ctx.send(resAnswer("reboot", 0));
  std::thread([session = ctx.session] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kRebootCloseMs));
    if (session) session->close();
  }).detach();
  return {};
}

std::vector<Reply> timeSet(FamilyContext& ctx, const ordered_json& body) {
  const auto code = body.is_object() && body.contains("time_zone")
                        ? sim::integerIn(body.at("time_zone"), 0, kMaxZoneCode)
                        : std::nullopt;
  if (!code) return {resAnswer("time_set", kRefused)};
  setZoneCode(ctx.device, static_cast<int>(*code));
  if (body.contains("sys_time") && sim::integerIn(body.at("sys_time"), 0, INT64_MAX))
    ctx.device.setValue("nvr_sys_time", std::to_string(body.at("sys_time").get<int64_t>()));
  return {resAnswer("time_set", 0)};
}

bool isText(const ordered_json& body, const char* key) { return body.contains(key) && body.at(key).is_string(); }

// Starts an upgrade: the progress rises with every query.
std::vector<Reply> upgrade(FamilyContext& ctx, const ordered_json& body) {
  const bool complete = body.is_object() && isText(body, "server") && isText(body, "fileName") &&
                        isText(body, "file") && isText(body, "filemd5");
  if (!complete) return {resAnswer("upgrade", kRefused)};
  if (body.contains("chn") && !liveChannel(ctx.device, body.at("chn"))) return {resAnswer("upgrade", kRefused)};
  ctx.device.setValue("upgrade_percent", "0");
  ctx.device.setValue("upgrade_file", body.at("file").get<std::string>());
  ctx.device.setValue("upgrade_chn", body.contains("chn") ? body.at("chn").dump() : std::string());
  return {resAnswer("upgrade", 0)};
}

// The upgrade reached 100 %: its "file" (the version it installs) becomes the channel
// camera's sys_ver, or the NVR's soft_ver as "NVR_V<version>"; an NVR that upgraded
// itself restarts: its session closes after the answer and it takes no session for the
// fixture's "upgrade_reboot_ms" (camsim's "nvrUpgradeRebootMs" when absent). Afterwards it reports no upgrade
// running (status 0).
void installUpgrade(FamilyContext& ctx) {
  const auto& raw = ctx.device.config().raw;
  const std::string version = stored(ctx.device, "upgrade_file");
  const std::string channel = stored(ctx.device, "upgrade_chn");
  if (!channel.empty()) {
    const auto parsed = ordered_json::parse(channel, nullptr, false);
    if (auto camera = liveChannel(ctx.device, parsed); camera && !version.empty())
      camera->setStatusValue("sys_ver", version);
    return;
  }
  if (!version.empty()) ctx.device.setValue("installed_soft_ver", "NVR_V" + version);
  const auto pause = raw.contains("upgrade_reboot_ms") && raw.at("upgrade_reboot_ms").is_number_unsigned()
                         ? std::chrono::milliseconds(raw.at("upgrade_reboot_ms").get<int64_t>())
                         : ctx.device.duration("nvrUpgradeRebootMs");
  ctx.device.goOffNetworkFor(pause);
  std::thread([session = ctx.session] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kRebootCloseMs));
    if (session) session->close();
  }).detach();
}

std::vector<Reply> upgradeProgress(FamilyContext& ctx, const ordered_json&) {
  const int64_t last = storedNumber(ctx.device, "upgrade_percent", -1);
  if (last < 0) return {answer("upgrade_progress", {{"status", 0}, {"percent", 0}, {"res", kRefused}})};
  if (last >= 100) return {answer("upgrade_progress", {{"status", 0}, {"percent", 0}, {"res", 0}})};
  const int64_t percent = std::min<int64_t>(last + kProgressStep, 100);
  ctx.device.setValue("upgrade_percent", std::to_string(percent));
  const Reply reply = answer("upgrade_progress", {{"status", 1}, {"percent", percent}, {"res", 0}});
  if (percent < 100) return {reply};
  ctx.send(reply);
  installUpgrade(ctx);
  return {};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerNvrCommands) {
  registerNvrCommand("heart", heart);
  registerNvrCommand("devinfo", devinfo);
  registerNvrCommand("list", channelList);
  registerNvrCommand("wakeup", wakeup);
  registerNvrCommand("bind_res", bindingQuery);
  registerNvrCommand("ipc_ptz", ptz);
  registerNvrCommand("disk_info", diskInfo);
  registerNvrCommand("ipc_osdname", osdName);
  registerNvrCommand("reboot", reboot);
  registerNvrCommand("time_set", timeSet);
  registerNvrCommand("upgrade", upgrade);
  registerNvrCommand("upgrade_progress", upgradeProgress);
}

}  // namespace camsim::nvr
