// Both cloud clients pointed at cloudsim for tests of the account provider and its
// pages: the main API's hosts, the account gateway (with the fixture's default key
// pair), the region service's preferred host on 127.0.0.3 and its backup on
// 127.0.0.1; preferences read from the given store; app information from `info`.
#pragma once

#include <QCoroTask>
#include <filesystem>
#include <memory>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "cloudsim_fixture.h"
#include "cloudsim_settings.h"
#include "device/p2p_device/client_identity_settings.h"
#include "peer_settings.h"
#include "platform/user_manager.h"

namespace model::testing {

inline void useCloudsim(const testsupport::CloudsimFixture& sim, const std::filesystem::path& cache,
                        core::KvStore* store, std::shared_ptr<platform::AppInfo> info) {
  cloud_api::CloudSettings settings = cloud_api::testing::cloudsimSettings(sim, cache);
  settings.regionServicePreferredHost = sim.hostPort("127.0.0.3");
  settings.regionServiceBackupHost = sim.hostPort("127.0.0.1");
  settings.accountGatewayHostPrefix = "127.0.0.";
  settings.accountGatewayHostDomain = ":" + std::to_string(sim.port());
  settings.configServiceUrl = sim.baseUrl() + "/cfg";
  settings.configServiceUrlRegion2 = sim.baseUrl() + "/cfg2";
  settings.configServiceUrlRegion3 = sim.baseUrl() + "/cfg3";
  settings.configServiceUrlRegion4 = sim.baseUrl() + "/cfg4";
  // The peers (SIM-card vendors, payment hosts, AI box, AI-agent service) as the API
  // tests reach them.
  settings.orderServiceUrl = sim.baseUrl() + "/order";
  const cloud_api::CloudSettings peers = cloud_api::testing::peerSettings(sim);
  for (auto field : {&cloud_api::CloudSettings::payment4gServiceUrl, &cloud_api::CloudSettings::cardRegistrationServiceUrl,
                     &cloud_api::CloudSettings::lwlxServiceUrl, &cloud_api::CloudSettings::bwlxServiceUrl,
                     &cloud_api::CloudSettings::veggServiceUrl, &cloud_api::CloudSettings::lwlxAppId,
                     &cloud_api::CloudSettings::lwlxAppSecret, &cloud_api::CloudSettings::bwlxAppId,
                     &cloud_api::CloudSettings::bwlxSecret, &cloud_api::CloudSettings::veggAppId,
                     &cloud_api::CloudSettings::veggCipherKey, &cloud_api::CloudSettings::aiBoxDefaultHost,
                     &cloud_api::CloudSettings::aiBoxHostPrefix, &cloud_api::CloudSettings::aiBoxHostDomain,
                     &cloud_api::CloudSettings::joyAiBaseUrl, &cloud_api::CloudSettings::joyAiAccessKeyId,
                     &cloud_api::CloudSettings::joyAiAccessKeySecret, &cloud_api::CloudSettings::joyAiVendorId})
    settings.*field = peers.*field;
  settings.accountAccessKey = "5e0a1c9d3b7f2468";
  settings.accountSecretKey = "k2m8q4w6e1r9t3y7u5i0o2p8a6s4d1f3g7h9j5k0l2z4x6c";
  const auto appInfo = [info]() -> QCoro::Task<core::Result<platform::AppInfo>> {
    co_return core::Result<platform::AppInfo>::success(*info);
  };
  const auto timeZone = []() -> QCoro::Task<core::Result<std::string>> {
    co_return core::Result<std::string>::success("Europe/Berlin");
  };
  cloud_api::AppWebApiEnvironment api;
  api.settings = settings;
  api.preferences = std::make_shared<cloud_api::KvStorePreferenceReader>(store);
  api.appInfo = appInfo;
  api.currentUser = [] { return platform::UserManager::getInstance().currentUser(); };
  api.localTimeZone = timeZone;
  api.releaseBuild = true;
  cloud_api::AppWebApi::resetInstance();
  cloud_api::AppWebApi::setEnvironment(api);

  cloud_api::AppWebClientEnvironment client;
  client.settings = settings;
  client.preferences = std::make_shared<cloud_api::KvClientPreferences>(store);
  client.appInfo = appInfo;
  client.localTimeZone = timeZone;
  client.uiLocale = [] { return std::optional<shell::UiLocale>(shell::UiLocale{"en", "", "US"}); };
  client.systemInfo = [] {
    return std::optional<cloud_api::SystemInfo>(
        cloud_api::SystemInfo{"12", "6.1.0-28-amd64", "Debian GNU/Linux 12 (bookworm)", "desk-01"});
  };
  client.localHostName = [] { return std::string("desk-01.local"); };
  client.advertisingId = [] { return std::optional<std::string>(); };
  cloud_api::AppWebClient::resetInstance();
  cloud_api::AppWebClient::setEnvironment(client);

  // The P2P identity services too: a loaded list asks for its groups' init strings.
  auto& identity = device::ClientIdentitySettings::current();
  identity.clientIdGlobalUrl = sim.baseUrl() + "/vuid/";
  identity.clientIdRegionalUrl = sim.baseUrl() + "/vuid/";
  identity.deviceAuthServiceUrl = sim.baseUrl() + "/devauth";
}

// Undoes useCloudsim: both clients' instances go, and so do their environments, whose
// preference readers point at the test's store (a later test's client would read the
// freed store through them).
inline void leaveCloudsim() {
  cloud_api::AppWebApi::resetInstance();
  cloud_api::AppWebApi::setEnvironment(cloud_api::AppWebApiEnvironment::processDefaults());
  cloud_api::AppWebClient::resetInstance();
  cloud_api::AppWebClient::setEnvironment(cloud_api::AppWebClientEnvironment::processDefaults());
}

inline std::shared_ptr<platform::AppInfo> testAppInfo() {
  auto info = std::make_shared<platform::AppInfo>();
  info->version = "0.8.5";
  info->buildNumber = "17";
  info->oemID = "PRENTOL";
  info->pushMask = "CORVANE";
  info->isDebug = "0";
  info->vlog = "0";
  return info;
}

}  // namespace model::testing
