// Where the wake-up servers are and the keys they take: settings with defaults,
// overridden by the "wakeup" object of the cloud configuration file
// (CORVANE_CLOUD_CONFIG) or set directly by tests. The hosts default to names under
// ".invalid"; the keys have no built-in value and are never logged.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "device/wakeup/wakeup_signing.h"

namespace device {

struct WakeupSettings {
  // The master both servers use while the account has no region, and the regional
  // master: prefix + region code + domain.
  std::string defaultMasterHost = "wakeup.corvane-cloud.invalid";
  std::string regionMasterHostPrefix = "wakeup-r";
  std::string regionMasterHostDomain = ".corvane-cloud.invalid";
  int wifiPort = 32320;
  int mobilePort = 12320;
  std::string accessKey;
  std::string signingKey;

  WakeupKeys keys() const { return {accessKey, signingKey}; }

  // The master host for an account region code (empty: the default master).
  std::string masterHost(const std::string& regionCode) const;

  // The defaults with the known keys of `overrides` applied; unknown keys and values
  // of the wrong type are reported in `problems`.
  static WakeupSettings fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems = nullptr);
  // The defaults, overridden by the "wakeup" object of the file named by
  // CORVANE_CLOUD_CONFIG when there is one.
  static WakeupSettings fromEnvironment(std::vector<std::string>* problems = nullptr);
};

}  // namespace device
