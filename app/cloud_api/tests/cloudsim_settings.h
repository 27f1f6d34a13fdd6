// Cloud settings that point every host of the main API client at cloudsim.
#pragma once

#include <filesystem>
#include <string>

#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloudsim_fixture.h"

namespace cloud_api::testing {

inline CloudSettings cloudsimSettings(const testsupport::CloudsimFixture& sim, const std::filesystem::path& cache) {
  CloudSettings settings;
  const std::string port = std::to_string(sim.port());
  settings.defaultMainHost = sim.hostPort();
  settings.mainHostPrefix = settings.gatewayHostPrefix = "127.0.0.";
  settings.mainHostDomain = settings.gatewayHostDomain = ":" + port;
  settings.regionServicePreferredHost = settings.regionServiceBackupHost = sim.hostPort();
  settings.legacyFirmwareHost = "127.0.0.1";
  // The legacy firmware host takes httpPort(), where the host strings above carry port().
  settings.legacyFirmwarePort = sim.httpPort();
  settings.birdAiServiceUrl = sim.baseUrl() + "/birdai";
  settings.nvrBindingServiceUrl = sim.baseUrl() + "/nvrbind";
  settings.cacheFolder = cache;
  settings.extraCaFile = sim.caPath();
  return settings;
}

}  // namespace cloud_api::testing
