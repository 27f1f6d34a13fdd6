// Settings that point the SIM-card, AI-box and AI-agent clients at cloudsim, with
// the keys of its default fixture (sim/cloudsim/fixtures/default.json).
#pragma once

#include <string>

#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloudsim_fixture.h"

namespace cloud_api::testing {

// The clients sign with these values and cloudsim checks against its own copy, so a secret changed
// here alone gets requests refused, as the wrong LWLX and BWLX secrets in the SIM-card tests are
// with 401.
inline constexpr const char* kLwlxAppId = "LWLXSIMAPP0000000000000000000001";
inline constexpr const char* kLwlxSecret = "LWLXSIMSECRET0000000000000000002";
inline constexpr const char* kBwlxAppId = "b7c1e0a95d3f4a2c8e6b1d0f9a7c5e3b";
inline constexpr const char* kBwlxSecret = "0df5c41047621dfe543e22f57676128f";
inline constexpr const char* kVeggAppId = "veggsimapp00001";
// 24 characters give the 24 bytes of a three-key Triple DES key; the tests hand openssl the same
// bytes as 48 hex digits.
inline constexpr const char* kVeggCipherKey = "VeggSimCipherKey24Chars0";
inline constexpr const char* kAgentKeyId = "5f1c0e9a8b7d6c5e4f3a2b1c";
inline constexpr const char* kAgentSecret = "9e7d52a99ac1d9ec1d941d4c5222697b";
inline constexpr const char* kAgentVendor = "600123";

// The main and account clients' hosts, the peers' hosts under their path prefixes
// (LWLX on the plain-HTTP listener) and the peers' keys.
inline CloudSettings peerSettings(const testsupport::CloudsimFixture& sim) {
  CloudSettings settings;
  const std::string port = std::to_string(sim.port());
  settings.defaultMainHost = sim.hostPort();
  settings.mainHostPrefix = settings.gatewayHostPrefix = settings.accountGatewayHostPrefix = "127.0.0.";
  settings.mainHostDomain = settings.gatewayHostDomain = settings.accountGatewayHostDomain = ":" + port;
  settings.regionServicePreferredHost = settings.regionServiceBackupHost = sim.hostPort();
  settings.extraCaFile = sim.caPath();
  // The path prefix keeps the peers apart on one port and shows up in the request log, where a
  // plan query is found under /pay4g/card/show.
  settings.payment4gServiceUrl = sim.baseUrl() + "/pay4g";
  settings.cardRegistrationServiceUrl = sim.baseUrl() + "/card4g";
  // No path prefix here: LWLX requests reach the log with a path that starts at /smartiot.
  settings.lwlxServiceUrl = "http://127.0.0.1:" + std::to_string(sim.httpPort());
  settings.bwlxServiceUrl = sim.baseUrl() + "/bwlx";
  settings.veggServiceUrl = sim.baseUrl() + "/vegg";
  settings.lwlxAppId = kLwlxAppId;
  settings.lwlxAppSecret = kLwlxSecret;
  settings.bwlxAppId = kBwlxAppId;
  settings.bwlxSecret = kBwlxSecret;
  settings.veggAppId = kVeggAppId;
  settings.veggCipherKey = kVeggCipherKey;
  settings.aiBoxDefaultHost = sim.hostPort() + "/aibox";
  settings.aiBoxHostPrefix = sim.hostPort() + "/aibox-";
  settings.aiBoxHostDomain = "";
  settings.joyAiBaseUrl = sim.baseUrl() + "/joy";
  settings.joyAiAccessKeyId = kAgentKeyId;
  settings.joyAiAccessKeySecret = kAgentSecret;
  settings.joyAiVendorId = kAgentVendor;
  return settings;
}

}  // namespace cloud_api::testing
