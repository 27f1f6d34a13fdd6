// How the camera reaches the network:
//   wifi_scan.cgi (0x602A)   the fixture's networks, families."wifi_scan.cgi".networks:
//                            [{"ssid", "mac", "security", "dbm0", "dbm1", "mode", "channel"}]
//                            (a member left out is left out of the reply); with
//                            "more_networks": N the list goes on with N networks of
//                            the camera's neighbourhood ("net<i>" with a signal), as a scan in a crowded block of flats reports
//   set_wifi.cgi (0x6011)    joins: keeps "wifi_ssid" (form-decoded), "wifi_channel",
//                            "wifi_authtype" and "wifi_area"; never the key. With
//                            families."set_wifi.cgi".drop_link_ms the camera leaves the
//                            old network unanswered: the session closes and the camera
//                            refuses sessions for that long, then is back on the new one
//   trans_cmd 2106/16        "WifiEnhancedMode"
//   trans_cmd 2138/0         4G module: operator, signal, iccid, vsim, imei, mode_str_4g
//   trans_cmd 4119/1-4       the dual-SIM switch, a slot's information, the current SIM
//                            and a new choice (slots 1 and 2, 3 the automatic choice);
//                            families."trans_cmd_string.cgi".sim_switch_delay_ms: the
//                            new slot is reported only after that long
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "control_state.h"
#include "family_registry.h"
#include "p2p/device_server.h"
#include "trans_cmd_registry.h"

namespace camsim::control {
namespace network {

constexpr uint32_t kReplyWifiScan = 0x602A;
constexpr uint32_t kReplySetWifi = 0x6011;
constexpr std::size_t kMaxMoreNetworks = 200000;

constexpr const char* kScanMembers[][2] = {{"ssid", "ap_ssid"},   {"mac", "ap_mac"},   {"security", "ap_security"},
                                          {"dbm0", "ap_dbm0"},   {"dbm1", "ap_dbm1"}, {"mode", "ap_mode"},
                                          {"channel", "ap_channel"}};

std::vector<Reply> wifiScan(FamilyContext& ctx, const Request&) {
  const auto& settings = ctx.device.familySettings("wifi_scan.cgi");
  const auto networks = settings.contains("networks") && settings.at("networks").is_array()
                            ? settings.at("networks")
                            : nlohmann::ordered_json::array();
  const std::size_t more = settings.contains("more_networks") && settings.at("more_networks").is_number_unsigned()
                               ? std::min<std::size_t>(settings.at("more_networks").get<std::size_t>(), kMaxMoreNetworks)
                               : 0;
  ValueList values{{"result", "0"}, {"ap_number", std::to_string(networks.size() + more)}};
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (!networks[i].is_object()) continue;
    for (const auto& [member, key] : kScanMembers)
      if (networks[i].contains(member))
        values.emplace_back(std::string(key) + "[" + std::to_string(i) + "]", valueText(networks[i].at(member)));
  }
  for (std::size_t k = 0; k < more; ++k) {
    const std::string index = "[" + std::to_string(networks.size() + k) + "]";
    values.emplace_back("ap_ssid" + index, "net" + std::to_string(k));
    values.emplace_back("ap_dbm0" + index, std::to_string(1 + k % 30));  // weak: a signal percent of 1 to 30
  }
  return {Reply::values(kReplyWifiScan, values)};
}

std::vector<Reply> setWifi(FamilyContext& ctx, const Request& request) {
  const bool ok = !request.param("ssid").empty() && request.param("enable") == "1" &&
                  numberParam(request, "userid", 0, INT64_MAX) && request.has("channel") && request.has("authtype");
  if (!ok) return {Reply::values(kReplySetWifi, {{"result", "-1"}})};
  ctx.device.setValue("wifi_ssid", request.param("ssid"));
  ctx.device.setValue("wifi_channel", request.param("channel"));
  ctx.device.setValue("wifi_authtype", request.param("authtype"));
  ctx.device.setValue("wifi_area", request.param("area"));
  const auto& settings = ctx.device.familySettings("set_wifi.cgi");
  if (settings.contains("drop_link_ms") && settings.at("drop_link_ms").is_number_unsigned()) {
    ctx.device.goOffNetworkFor(std::chrono::milliseconds(settings.at("drop_link_ms").get<int64_t>()));
    // Closed off the session's own I/O thread, as a restart closes it.
    std::thread([session = ctx.session] {
      if (session) session->close();
    }).detach();
    return {};
  }
  return {Reply::values(kReplySetWifi, {{"result", "0"}})};
}

void enhancedMode(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  report(ctx.device, answer, "WifiEnhancedMode", "1");
}

void mobileInfo(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  const std::pair<const char*, const char*> values[] = {
      {"operator", "1"}, {"signal", "4"}, {"iccid", "89860000000000000001"}, {"vsim", "0"},
      {"imei", "860000000000001"}, {"mode_str_4g", "LTE"}};
  for (const auto& [name, fallback] : values) report(ctx.device, answer, name, fallback);
}

std::string slotText(const std::string& name, int64_t slot) { return "sim" + std::to_string(slot) + "_" + name; }

void simReport(const Device& device, TransCmdAnswer& answer, int64_t slot) {
  answer.values.emplace_back("sim", std::to_string(slot));
  answer.values.emplace_back("iccid", stored(device, slotText("iccid", slot), "8986000000000000000" + std::to_string(slot)));
  answer.values.emplace_back("operator", stored(device, slotText("operator", slot), std::to_string(slot)));
  answer.values.emplace_back("signal", stored(device, slotText("signal", slot), "3"));
  report(device, answer, "auto", "0");
}

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A slot chosen while the camera was changing networks becomes the current one once
// its time has come.
void settleSimSwitch(Device& device) {
  const auto to = device.familyValue("sim_switch_to");
  const auto at = wholeNumber(device.familyValue("sim_switch_at").value_or(""));
  if (!to || to->empty() || !at || steadyMs() < *at) return;
  device.setValue("current_sim", *to);
  device.setFamilyValue("sim_switch_to", "");
}

void doubleSim(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string command = request.param("command");
  settleSimSwitch(ctx.device);
  const int64_t current = wholeNumber(stored(ctx.device, "current_sim", "1")).value_or(1);
  if (command == "1") {
    report(ctx.device, answer, "double_sim_switch", "0");  // only a 4G camera of two slots says 1
  } else if (command == "2") {
    const auto slot = numberParam(request, "sim", 1, 2);
    if (!slot) {
      answer.result = "-1";
      return;
    }
    simReport(ctx.device, answer, *slot);
  } else if (command == "3") {
    simReport(ctx.device, answer, current);
  } else {  // 4: slot 1 or 2, or 3 for the automatic choice
    const auto slot = numberParam(request, "sim", 1, 3);
    if (!slot) {
      answer.result = "-1";
      answer.values.emplace_back("sim", std::to_string(current));
      return;
    }
    if (*slot == 3) {
      ctx.device.setValue("auto", "1");
      answer.values.emplace_back("sim", std::to_string(current));
      return;
    }
    ctx.device.setValue("auto", "0");
    // A camera that changes networks reports the new slot only once it is back.
    const auto& settings = ctx.device.familySettings("trans_cmd_string.cgi");
    if (settings.contains("sim_switch_delay_ms") && settings.at("sim_switch_delay_ms").is_number_unsigned()) {
      ctx.device.setFamilyValue("sim_switch_to", std::to_string(*slot));
      ctx.device.setFamilyValue("sim_switch_at",
                                std::to_string(steadyMs() + settings.at("sim_switch_delay_ms").get<int64_t>()));
      answer.values.emplace_back("sim", std::to_string(current));
      return;
    }
    ctx.device.setValue("current_sim", std::to_string(*slot));
    answer.values.emplace_back("sim", std::to_string(*slot));
  }
}

}  // namespace network

CAMSIM_REGISTER_FAMILIES(registerNetworkFamilies) {
  registerFamily("wifi_scan.cgi", network::wifiScan);
  registerFamily("set_wifi.cgi", network::setWifi);
  registerTransCmd("2106", "16", network::enhancedMode);
  registerTransCmd("2138", "0", network::mobileInfo);
  for (const char* command : {"1", "2", "3", "4"}) registerTransCmd("4119", command, network::doubleSim);
}

}  // namespace camsim::control
