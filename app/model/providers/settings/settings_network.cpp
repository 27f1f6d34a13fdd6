// DeviceSettingProvider: Wi-Fi and SIM.
#include "core/coro.h"
#include "device/commands/control/sim_command.h"
#include "device/commands/control/wifi_command.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"

namespace model {

namespace settings_network {

using device::MobileCommand;
using device::SimCommand;
using device::WifiCommand;

constexpr std::chrono::seconds kBkFewNetworksAge{5};
constexpr std::chrono::seconds kBkScanAge{30};
constexpr std::chrono::seconds kScanAge{1};

// Picks how old a scan may be. Lists written by do_getWifiList end with an extra "other" entry, so
// a size of 1 means no network was found: a BK device then gets 5 seconds, and 30 seconds from one
// network upwards. Other devices get 1 second.
std::chrono::seconds scanAge(const DeviceModel& model) {
  if (!model.isBK.value()) return kScanAge;
  return model.wifiList.value().size() < 2 ? kBkFewNetworksAge : kBkScanAge;
}

WifiMode modeOf(const device::WiFiInfo& wifi) {
  // The values are matched by position, so their order has to follow the members of WifiMode. The
  // last one has no source in a scan and stays unset.
  return WifiMode{wifi.ssid, wifi.mac, wifi.security, wifi.dbm0, wifi.dbm1, wifi.mode, wifi.channel, std::nullopt};
}

// The way back from modeOf, though not a full copy: mac is left at its default, and the password
// is passed to configWiFi separately.
device::WiFiInfo infoOf(const WifiMode& mode) {
  device::WiFiInfo wifi;
  wifi.ssid = mode.ssid;
  wifi.security = mode.security;
  wifi.dbm0 = mode.dbm0;
  wifi.dbm1 = mode.dbm1;
  wifi.mode = mode.mode;
  wifi.channel = mode.channel;
  return wifi;
}

void copyMobile(MobileCommand& mobile, DeviceModel& model, const std::shared_ptr<DeviceInfo>& info,
                IDeviceSettingProvider& provider, const ModelPtr& held) {
  const std::string iccid = mobile.mobileICCID.value_or("");
  // "0" is the device's word for no card number: it never replaces a known one.
  const bool hasNumber = !iccid.empty() && iccid != "0";
  const std::optional<std::string> known = model.simCardCcid.value();
  // Decides whether the card is new. With "111" known and "222" read, or with nothing known at
  // all, the number is stored and reported. The same number again changes nothing, and a known but
  // empty text skips this block and is only filled in further down.
  if (hasNumber && (!known || (!known->empty() && *known != iccid))) {
    info->iccId = iccid;
    model.simCardCcid.set(iccid);
    // Runs on after this function has returned, which is why it is given the shared model pointer
    // and not the reference.
    core::launch(provider.updateDeviceInfo(held, "iccId"), "updateDeviceInfo iccId");
    // The remaining data volume belonged to the previous card, so it is cleared until it is read
    // for the new one.
    model.simCardFlowRemaining.set(std::nullopt);
  }
  // Covers the case the block above leaves out, a known but empty number, which is filled without
  // a report.
  if (hasNumber) model.simCardCcid.set(iccid);
  model.simCardSignalStrength.set(mobile.mobileSingle);
  (void)settings::deviceStore().setDeviceSimCardSignalStrength(model.id, std::to_string(mobile.mobileSingle));
  if (mobile.mobileVSIM && !mobile.mobileVSIM->empty()) {
    model.simCardVsim.set(*mobile.mobileVSIM);
    (void)settings::deviceStore().setDeviceSimCardVsim(model.id, *mobile.mobileVSIM);
  }
  // An operator the device did not report leaves the earlier one in place; otherwise the model
  // receives its number as text.
  if (mobile.mobileNetwork) model.simCardOperator.set(std::to_string(static_cast<int>(*mobile.mobileNetwork)));
  if (hasNumber) info->iccId = iccid;
}

}  // namespace settings_network

using namespace settings_network;
using settings::callFamily;

QCoro::Task<bool> DeviceSettingProvider::do_getWifiList(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* wifi = settings::familyOf<WifiCommand>(*ref->session);
  if (!wifi) co_return false;
  auto session = ref->session;
  const std::vector<device::WiFiInfo> networks = co_await wifi->wifiScan(scanAge(*model));
  // The scan may outlast the Wi-Fi family, so its presence is checked again before the model is
  // touched.
  if (!settings::familyOf<WifiCommand>(*session)) co_return false;
  // A single entry with the strength "-1" is a marker and not a network. It is passed on through
  // wifi_signal_mark, and the previous list stays as it was.
  if (networks.size() == 1 && networks.front().dbm0 == "-1") {
    model->wifi_signal_mark.set(-1);
    co_return false;
  }
  std::vector<WifiMode> list;
  for (const auto& network : networks) {
    WifiMode mode = modeOf(network);
    // An entry without a name is never taken for the current network, even when the model's own
    // name is unset. If several entries share the name, the last one decides the current mode and
    // strength.
    if (mode.ssid && mode.ssid == model->wifissid.value()) {
      model->currentWifiMode.set(mode);
      model->wifiSign.set(mode.dbm0);
      if (mode.dbm0) (void)settings::deviceStore().saveWifiSign(model->id, *mode.dbm0);
    }
    list.push_back(std::move(mode));
  }
  // Added after the scan results, so an empty scan still gives a list of one entry and counts as
  // success.
  WifiMode other;
  other.ssid = "other";
  list.push_back(other);
  model->wifiList.assign(std::move(list));
  co_return true;
}

// Three answers are possible: true or false for the outcome, and none when the session has no
// Wi-Fi command. Missing device information or a missing session is reported as false.
QCoro::Task<IDeviceSettingProvider::OptionalBool> DeviceSettingProvider::do_setCurrentWifi(ModelPtr model) {
  auto info = settings::deviceStore().getDeviceInfo(model->id);
  if (!info) co_return false;
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* wifi = settings::familyOf<WifiCommand>(*ref->session);
  if (!wifi) co_return std::nullopt;
  // An unset choice becomes a blank entry, so the single test below catches both no choice and an
  // empty name.
  const WifiMode chosen = model->currentWifiMode.value().value_or(WifiMode{});
  if (chosen.ssid.value_or("").empty()) {
    // Joining no network would leave the camera without one.
    KQLog::warn("setCurrentWifi of " + model->id + ": no network was chosen; nothing sent");
    co_return false;
  }
  const device::WiFiInfo network = infoOf(chosen);
  KQLog::file(" " + model->id + " 设置wifi wiFiInfo.ssid" + chosen.ssid.value_or(""), "API");
  const auto user = platform::UserManager::getInstance().currentUser();
  // Without a signed-in user the id 0 is sent.
  const int userId = user ? static_cast<int>(user->id) : 0;
  const std::optional<std::string> region = settings::deviceStore().getRegionByCode();
  // The prefix is added only to a region that is present and not empty; otherwise the whole text
  // stays empty, not a bare "area=".
  const std::string area = region && !region->empty() ? "area=" + *region : std::string();
  auto session = ref->session;
  const bool ok = co_await wifi->configWiFi(network, chosen.pwd.value_or(""), userId, area);
  session->setAptoWiFi = true;
  session->apSupportPwd = true;
  // Only a local device is disconnected, and only if it is a BK type or has a stored P2P id. The
  // disconnect is started without waiting, so the page gets its answer first.
  if (model->isLocalDevice.value().value_or(false)) {
    const auto p2pId = stores::ConfigManager::getInstance().getP2PDeviceid(model->id);
    if (_isBKType(*model) || (p2pId && !p2pId->empty())) core::launch(session->disconnect(), "disconnect after Wi-Fi");
  }
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_getDevLocalWifiSign(ModelPtr model) {
  // The stored strength, saved by do_getWifiList, only fills a gap; a value already in the model
  // is not overwritten.
  if (!model->wifiSign.value()) model->wifiSign.set(settings::deviceStore().getWifiSign(model->id));
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_getWifiEnhancedMode(ModelPtr model) {
  co_return co_await callFamily<device::WifiEnhancedModeCommand>(
      model, [](device::WifiEnhancedModeCommand& family) { return family.getWifiEnhancedMode(); },
      [](device::WifiEnhancedModeCommand& family, DeviceModel& m) { m.wifiEnhancedMode.set(family.wifiEnhancedMode); });
}

QCoro::Task<bool> DeviceSettingProvider::do_getSIMInfo(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* mobile = settings::familyOf<MobileCommand>(*ref->session);
  if (!mobile) co_return false;
  auto session = ref->session;
  const bool read = co_await mobile->getMobileInfo();
  if (!read) co_return false;
  // Fetched again because the pointer from before the wait may be stale. If the family has gone,
  // the reading is dropped and the model stays unchanged.
  mobile = settings::familyOf<MobileCommand>(*session);
  if (!mobile) co_return false;
  copyMobile(*mobile, *model, ref->info, *this, model);
  co_return true;
}

QCoro::Task<IDeviceSettingProvider::OptionalBool> DeviceSettingProvider::do_queryDoubleSimSwitch(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return std::nullopt;
  auto* sim = ref->session->layer<SimCommand>();
  // None means the question could not be put at all.
  if (!sim) co_return std::nullopt;
  co_return co_await sim->queryDoubleSimSwitch();
}

namespace settings_network {

IDeviceSettingProvider::OptionalJsonMap mapOf(const std::optional<device::ReplyMap>& reply) {
  // No reply stays none, while a reply without entries becomes an empty map, so the caller can
  // tell the two apart.
  if (!reply) return std::nullopt;
  JsonMap map;
  for (const auto& [key, value] : reply->entries()) map.emplace(key, value);
  return map;
}

}  // namespace settings_network

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_queryCurrentSim(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return std::nullopt;
  auto* sim = ref->session->layer<SimCommand>();
  if (!sim) co_return std::nullopt;
  // The reply is turned into a map before it is returned, so the caller does not need the device's
  // reply type.
  co_return mapOf(co_await sim->queryCurrentSim());
}

QCoro::Task<IDeviceSettingProvider::OptionalJsonMap> DeviceSettingProvider::do_queryDoubleSimInfo(ModelPtr model,
                                                                                                 int64_t value) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return std::nullopt;
  auto* sim = ref->session->layer<SimCommand>();
  if (!sim) co_return std::nullopt;
  // Works like do_queryCurrentSim, with the given number narrowed to int as the command's
  // argument.
  co_return mapOf(co_await sim->queryDoubleSimInfo(static_cast<int>(value)));
}

QCoro::Task<bool> DeviceSettingProvider::do_modifyCurrentSim(ModelPtr model, int64_t value) {
  // No copy step is passed, so the model learns of the change only from a later read such as
  // do_getSIMInfo.
  co_return co_await callFamily<SimCommand>(
      model, [value](SimCommand& sim) { return sim.modifyCurrentSim(static_cast<int>(value)); });
}

}  // namespace model
