// Administration commands of a camera: users and passwords, restart, factory reset,
// name, clock, account verification, push registration, firmware download and the
// lens switch (camera_control.cgi, parameter 34 included, is in control/).
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "admin/firmware_download.h"
#include "cgi_text.h"
#include "family_registry.h"
#include "p2p/device_server.h"

namespace camsim {
namespace {

constexpr uint32_t kReplyUsers = 0x600E;
constexpr uint32_t kReplyAlias = 0x600F;
constexpr uint32_t kReplyDateTime = 0x6013;
constexpr uint32_t kReplyReboot = 0x6027;
constexpr uint32_t kReplyAuthentication = 0x7108;
constexpr uint32_t kReplyLens = 0x7205;
constexpr int kRebootCloseMs = 100;
constexpr int64_t kFirmwareLimit = 64 * 1024 * 1024;

Reply result(uint32_t id, const char* verdict) { return Reply::values(id, {{"result", verdict}}); }

// The factory password a reset brings back: the fixture's "factory_default" (the
// cameras' usual one when absent).
std::string factoryDefault(const Device& device) {
  const auto& raw = device.config().raw;
  if (raw.is_object() && raw.contains("factory_default") && raw.at("factory_default").is_string())
    return raw.at("factory_default").get<std::string>();
  return "730592";
}

// set_users.cgi: the admin slot ("user3=admin&pwd3=P") sets the password, answered
// 0x600E; the app's version and OEM code ("app_oemid") are stored, answered 0x6002.
std::vector<Reply> setUsers(FamilyContext& ctx, const Request& request) {
  if (request.has("pwd3")) {
    if (request.param("user3") != "admin" || request.param("pwd3").empty()) return {result(kReplyUsers, "-1")};
    ctx.device.setPassword(request.param("pwd3"));
    return {result(kReplyUsers, "0")};
  }
  for (const char* name : {"app_oemid", "app_version", "aac_support"})
    if (request.has(name)) ctx.device.setValue(name, request.param(name));
  return {result(kReplyParams, "0")};
}

// reboot.cgi: answers, then the session it came on closes (the device restarts).
std::vector<Reply> reboot(FamilyContext& ctx, const Request&) {
  ctx.send(result(kReplyReboot, "0"));
  std::thread([session = ctx.session] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kRebootCloseMs));
    if (session) session->close();
  }).detach();
  return {};
}

std::vector<Reply> restoreFactory(FamilyContext& ctx, const Request&) {
  ctx.device.restoreFactoryPassword(factoryDefault(ctx.device));
  return {result(kReplyParams, "0")};
}

std::vector<Reply> setAlias(FamilyContext& ctx, const Request& request) {
  if (!request.has("alias")) return {result(kReplyAlias, "-1")};
  ctx.device.setValue("alias", request.param("alias"));
  return {result(kReplyAlias, "0")};
}

bool parsesAsWholeNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtoll(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// set_datetime.cgi: the zone and clock get_params reports from now on.
std::vector<Reply> setDateTime(FamilyContext& ctx, const Request& request) {
  const std::string tz = request.param("tz");
  const std::string now = request.param("now");
  if (!parsesAsWholeNumber(tz) || !parsesAsWholeNumber(now)) return {result(kReplyDateTime, "-1")};
  ctx.device.setValue("tz", tz);
  ctx.device.setValue("now", now);
  if (request.has("dev_area")) ctx.device.setValue("dev_area", request.param("dev_area"));
  return {result(kReplyDateTime, "0")};
}

// tam9_authentication.cgi: the fixture's "account" {"id", "token"} is the one account
// the device accepts.
std::vector<Reply> authentication(FamilyContext& ctx, const Request& request) {
  const auto& raw = ctx.device.config().raw;
  if (!raw.is_object() || !raw.contains("account") || !raw.at("account").is_object())
    return {result(kReplyAuthentication, "-1")};
  const auto& account = raw.at("account");
  const bool match = request.param("loginAccount") == valueText(account.value("id", nlohmann::ordered_json())) &&
                     request.param("loginToken") == account.value("token", std::string());
  if (match) ctx.device.markVerified(ctx.session);
  return {result(kReplyAuthentication, match ? "0" : "-1")};
}

std::vector<Reply> anyAnswer(FamilyContext&, const Request&) { return {result(kReplyParams, "0")}; }

// The download after the camera took the command, on the session's own thread as a
// camera that fetches before it takes its next command. A file that came whole is
// installed: the camera reports the version the family's "versions" gives the file
// (as "sys_ver"), restarts (the session closes) and takes no session for "reboot_ms"
// (2000 when absent). Anything else changes nothing. "firmware/download" records how the
// last one ended: "installed", "incomplete", "not fetched" (no loopback address) or
// "abandoned" (the control line "firmware_fault" made the camera give it up before it
// fetched anything).
void installFirmware(FamilyContext& ctx, const std::string& server, const std::string& file) {
  if (ctx.device.familyValue("firmware/fault").value_or("") == "abandon") {
    ctx.device.setFamilyValue("firmware/download", "abandoned");
    return;
  }
  const auto url = loopbackFirmwareUrl(server, file);
  if (!url) {
    ctx.device.setFamilyValue("firmware/download", "not fetched");
    return;
  }
  if (!downloadWhole(*url, kFirmwareLimit)) {
    ctx.device.setFamilyValue("firmware/download", "incomplete");
    return;
  }
  const auto& versions = ctx.settings.is_object() ? ctx.settings.value("versions", nlohmann::ordered_json::object())
                                                  : nlohmann::ordered_json::object();
  if (versions.is_object() && versions.contains(file) && versions.at(file).is_string())
    ctx.device.setStatusValue("sys_ver", versions.at(file).get<std::string>());
  const auto reboot = ctx.device.duration("firmwareRebootMs");
  const auto& pause = ctx.settings.is_object() ? ctx.settings.value("reboot_ms", nlohmann::ordered_json(reboot.count()))
                                               : nlohmann::ordered_json(reboot.count());
  ctx.device.setFamilyValue("firmware/download", "installed");
  ctx.device.goOffNetworkFor(pause.is_number_unsigned() ? std::chrono::milliseconds(pause.get<int64_t>()) : reboot);
  std::thread([session = ctx.session] {
    if (session) session->close();
  }).detach();
}

// auto_download_file.cgi: a download needs a server and a file. The family's
// "drop_links" N: the first N commands are not answered and close the session they came
// on (a camera whose link drops while it takes the command).
std::vector<Reply> autoDownload(FamilyContext& ctx, const Request& request) {
  const auto& drops = ctx.settings.is_object() ? ctx.settings.value("drop_links", nlohmann::ordered_json(0))
                                               : nlohmann::ordered_json(0);
  const int64_t dropped = std::atoll(ctx.device.familyValue("admin/dropped_downloads").value_or("0").c_str());
  if (drops.is_number_integer() && dropped < drops.get<int64_t>()) {
    ctx.device.setFamilyValue("admin/dropped_downloads", std::to_string(dropped + 1));
    std::thread([session = ctx.session] {
      if (session) session->close();
    }).detach();
    return {};
  }
  const bool ok = !request.param("server").empty() && !request.param("file").empty();
  if (!ok) return {result(kReplyParams, "-1")};
  ctx.device.setValue("download_file", request.param("file"));
  ctx.send(result(kReplyParams, "0"));
  installFirmware(ctx, request.param("server"), request.param("file"));
  return {};
}

std::vector<Reply> lensSwitch(FamilyContext& ctx, const Request& request) {
  if (!parsesAsWholeNumber(request.param("ctrl"))) return {result(kReplyLens, "-1")};
  ctx.device.setValue("lens", request.param("ctrl"));
  return {result(kReplyLens, "0")};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerAdminFamilies) {
  registerFamily("set_users.cgi", setUsers);
  registerFamily("reboot.cgi", reboot);
  registerFamily("restore_factory.cgi*", restoreFactory);
  registerFamily("set_alias.cgi", setAlias);
  registerFamily("set_datetime.cgi", setDateTime);
  registerFamily("tam9_authentication.cgi", authentication);
  registerFamily("set_update_push_user.cgi", anyAnswer);
  registerFamily("auto_download_file.cgi", autoDownload);
  registerFamily("mutil_sensor_mipi.cgi", lensSwitch);
}

}  // namespace camsim
