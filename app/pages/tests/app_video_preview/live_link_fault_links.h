// The device side of a live page on camsim's link faults: the real device provider,
// with the client's identity and wake-up servers pointed at closed ports, the recovery
// times scaled down (the client's durations; the player's ten seconds without a
// picture keep their real length), devices listed and connected as the device list
// does, the faults and the device's return.
#pragma once

#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim_fixture.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/wakeup/device_wakeup_server.h"
#include "drop_selection_world.h"
#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/view_model/device_model.h"
#include "shortened_durations.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace pages::live_logic_test {

class LiveLinkFaultLinks {
 public:
  // Before the page's controller starts: the identity, wake-up and recovery times for
  // the devices of `groups` (their id prefixes).
  void prepare(testsupport::CamsimFixture& camsim, LiveLogicWorld& world, const std::vector<std::string>& groups) {
    camsim_ = &camsim;
    world_ = &world;
    auto& identity = device::ClientIdentitySettings::current();
    savedIdentity_ = identity;
    identity.clientIdGlobalUrl = identity.clientIdRegionalUrl = "http://127.0.0.1:1/vuid/";
    identity.deviceAuthServiceUrl = "http://127.0.0.1:1/devauth";
    identity.probeServers.clear();
    for (const std::string& group : groups) identity.initStrings[group] = camsim.initString();
    device::WakeupSettings wake;  // nobody listens: the wake-up requests go nowhere
    wake.defaultMasterHost = "127.0.0.1";
    wake.wifiPort = wake.mobilePort = 1;
    device::DeviceWakeUpServer::setSettings(wake);
    stores::Preferences::instance().attach(world.preferences.get());  // the session layer's per-device values
    times_.emplace(nlohmann::json{
        {"linkLivenessAnswerMs", 1000}, {"liveReconnectFirstWaitMs", 500}, {"liveReconnectLongestWaitMs", 2000}});
  }
  // After the controller started: the provider the reconnects connect through.
  void startProvider() {
    provider_ = std::make_shared<model::DeviceProvider>();
    core::Locator::global().put<model::IDeviceProvider>(provider_);
  }
  // Every link back on (a fault a failed case left).
  void resumeAll(const std::vector<std::string>& devices) {
    (void)camsim_->control({{"cmd", "stall_link"}, {"device", "*"}, {"state", "resume"}});
    for (const std::string& id : devices) (void)camsim_->control({{"cmd", "stall_link"}, {"device", id}, {"state", "resume"}});
  }
  // After the controller ended.
  void finish() {
    model::DeviceProvider::resetSharedState();
    device::DeviceWakeUpServer::dropInstance();
    times_.reset();
    stores::Preferences::instance().attach(nullptr);
    device::ClientIdentitySettings::current() = savedIdentity_;
  }

  // Lists the device, gives the provider the page's model of it and connects it as the
  // device list does.
  std::shared_ptr<model::DeviceDesktop> listAndConnect(const std::string& id, int nvrChannels = 0) {
    if (nvrChannels > 0) {
      listNvrWithChannels(id, 0, nvrChannels);
      // Its counts as its login reports them: a change would reload the account's list.
      auto& counts = device::DeviceCgiManager::getInstance();
      if (!counts.setNvrChns(id, nvrChannels) || !counts.setNvrMaxDev(id, 16)) return nullptr;
    } else {
      world_->listCamera(id);
    }
    auto entry = world_->controller->services().devices->getDModelById(id);
    if (!entry) return nullptr;
    listed_.push_back(entry->ownDeviceModel());
    keepListed();
    const auto state = testsupport::awaitTask(provider_->connectDevice(entry->ownDeviceModel(), true), std::chrono::seconds(30));
    if (state != model::DeviceConnectState::connected) return nullptr;
    if (nvrChannels > 0) entry->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);  // as the list's heart does
    return entry;
  }
  // The provider's list holds the page's models, so that what the sessions report
  // reaches the page (the provider's account load, which has no cloud here, may have
  // emptied it meanwhile).
  void keepListed() {
    auto& list = model::DeviceProvider::deviceList();
    for (const auto& model : listed_)
      if (std::find(list.begin(), list.end(), model) == list.end()) list.push_back(model);
  }
  bool fault(const nlohmann::json& command) {
    keepListed();
    return camsim_->control(command);
  }
  // camsim says the device's dropped link is back.
  bool waitBack(const std::string& device) {
    return camsim_->waitForLog(
        [&](const nlohmann::json& e) {
          return e.value("event", "") == "link_fault" && e.value("device", "") == device &&
                 e.value("fault", "") == "back";
        },
        std::chrono::seconds(30));
  }

 private:
  testsupport::CamsimFixture* camsim_ = nullptr;
  LiveLogicWorld* world_ = nullptr;
  device::ClientIdentitySettings savedIdentity_;
  std::optional<testsupport::ShortenedDurations> times_;
  std::shared_ptr<model::DeviceProvider> provider_;
  std::vector<model::ModelPtr> listed_;
};

}  // namespace pages::live_logic_test
