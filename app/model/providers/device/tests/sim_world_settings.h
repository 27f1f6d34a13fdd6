// Sessions and wake-up servers of a test pointed at camsim and cloudsim: no client-id,
// device-auth or probe servers, camsim's init string for the device group, cloudsim's
// wake-up masters (region "1" names 127.0.0.1) with the fixture's keys.
#pragma once

#include <QTest>
#include <optional>
#include <string>

#include "camsim_fixture.h"
#include "cloudsim_fixture.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/scoped_device_state.h"
#include "device/wakeup/device_wakeup_server.h"
#include "model/view_model/device_info.h"
#include "stores/device_manager.h"

namespace model::testing {

// Gives the identity settings in force before, for the test to put back.
inline device::ClientIdentitySettings pointSessionsAtSims(const testsupport::CloudsimFixture& cloud,
                                                          const testsupport::CamsimFixture& cam,
                                                          const std::string& group, const std::string& wakeAccessKey,
                                                          const std::string& wakeSigningKey) {
  auto& identity = device::ClientIdentitySettings::current();
  device::ClientIdentitySettings saved = identity;
  identity.clientIdGlobalUrl = "http://127.0.0.1:1/vuid/";
  identity.clientIdRegionalUrl = "http://127.0.0.1:1/vuid/";
  identity.deviceAuthServiceUrl = "http://127.0.0.1:1/devauth";
  identity.probeServers.clear();
  identity.initStrings[group] = cam.initString();
  const nlohmann::json ports = cloud.wakeupPorts();
  device::WakeupSettings wake;
  wake.defaultMasterHost = "127.0.0.1";
  wake.regionMasterHostPrefix = "127.0.0.";
  wake.regionMasterHostDomain = "";
  wake.wifiPort = ports["wifi"]["master"].get<int>();
  wake.mobilePort = ports["mobile"]["master"].get<int>();
  wake.accessKey = wakeAccessKey;
  wake.signingKey = wakeSigningKey;
  device::DeviceWakeUpServer::setSettings(wake);
  device::DeviceWakeUpServer::reloadAagin();
  return saved;
}

// Takes down what a device test over the simulators set up once its provider is gone:
// the listed devices and their models, the wake-up server, the P2P world, and puts back
// the entry factory, the wake-up lookup and the identity settings in force before.
inline void leaveSimDeviceWorld(std::optional<testsupport::ScopedP2PWorld>& p2p,
                                const model::DeviceInfo::WakeUpLookup& savedLookup,
                                const device::ClientIdentitySettings& savedIdentity) {
  auto& manager = stores::DeviceManager::getInstance();
  manager.clear();
  manager.clearModelMap();
  QTest::qWait(20);  // sessions closing on the event loop
  device::DeviceWakeUpServer::dropInstance();
  p2p.reset();
  manager.setEntryFactory(nullptr);
  model::DeviceInfo::wakeUpLookup() = savedLookup;
  device::ClientIdentitySettings::current() = savedIdentity;
}

}  // namespace model::testing
