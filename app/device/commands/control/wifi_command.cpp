#include "device/commands/control/wifi_command.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/commands/control/control_request.h"
#include "device/commands/reply_reading.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr TransCmdId kEnhancedMode{2106, 16};
constexpr TransCmdId kMobileInfo{2138, 0};

std::function<std::optional<std::vector<WiFiInfo>>(ReplyMap)> scannedNetworks() {
  return [](ReplyMap map) { return networksOf(map); };
}

}  // namespace

QCoro::Task<std::vector<WiFiInfo>> WifiCommand::wifiScan(std::chrono::seconds minInterval) {
  const int64_t now = epochMs();
  if (_wifiScanTime != 0 && now - _wifiScanTime < std::chrono::milliseconds(minInterval).count()) co_return std::vector<WiFiInfo>(wifiList);
  if (_isWifiScanLoading) co_return std::vector<WiFiInfo>(wifiList);
  _isWifiScanLoading = true;
  auto self = core::guard(&_command);
  auto pending = requestReply(_command, std::string("wifi_scan.cgi?"), replyIdIs(kWifiScanReplyId));
  CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, {});
  if (reply.isSuccess) {
    // A scan of megabytes is read, and its map freed, off the UI thread.
    auto read = readReply<std::optional<std::vector<WiFiInfo>>>(std::move(reply), scannedNetworks());
    auto networks = co_await std::move(read);
    CORE_GUARD_OR_RETURN(self, {});
    if (networks && *networks) wifiList = std::move(**networks);
  }
  _wifiScanTime = now;
  _isWifiScanLoading = false;
  co_return std::vector<WiFiInfo>(wifiList);
}

QCoro::Task<bool> WifiCommand::configWiFi(WiFiInfo wifi, std::string password, int userId, std::string area) {
  CgiBuilder text("set_wifi.cgi");
  text.add("ssid", wifi.ssid.value_or(""))
      .add("channel", wifi.channel.value_or(""))
      .add("authtype", wifi.security.value_or(""))
      .add("wpa_psk", password)
      .add("enable", 1);
  if (!area.empty()) {
    // "name=value" as the caller gives it; a name that is not a plain word is refused
    // by the builder, so nothing is written.
    const auto eq = area.find('=');
    text.add(eq == std::string::npos ? area : area.substr(0, eq), eq == std::string::npos ? "" : area.substr(eq + 1));
  }
  text.add("userid", userId);
  auto pending = requestMap(_command, text.build(), replyIdIs(kSetWifiReplyId));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> WifiEnhancedModeCommand::getWifiEnhancedMode() {
  auto pending = requestTransCmd(_command, kEnhancedMode);
  const auto map = co_await std::move(pending);
  if (!resultIsZero(map)) co_return false;
  // A value that is not a whole number counts as absent.
  wifiEnhancedMode = static_cast<int>(numberIn(*map, "WifiEnhancedMode", "WifiEnhancedModeCommand").value_or(0));
  co_return true;
}

MobileCommand::MobileCommand(CameraDevice& command) : FeatureCommand(command, "MobileCommand") {
  core::launch(getMobileInfo(), "getMobileInfo");
}

QCoro::Task<bool> MobileCommand::getMobileInfo() {
  auto self = core::guard(&_command);
  auto pending = requestTransCmd(_command, kMobileInfo);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  readMobileInfo(*map);
  P2PBasisDevice& device = _command;
  const auto network = mobileNetwork;
  const int signal = mobileSingle;
  const auto iccid = mobileICCID, vsim = mobileVSIM, imei = mobileIMEI;
  device.notifyListeners<P2PBasisDevice&, std::optional<MobileNetwork>, int, std::optional<std::string>,
                         std::optional<std::string>, std::optional<std::string>>(
      [&device, network, signal, iccid, vsim, imei](const MobileInfoListener& listener) {
        listener(device, network, signal, iccid, vsim, imei);
      });
  co_return true;
}

}  // namespace device
