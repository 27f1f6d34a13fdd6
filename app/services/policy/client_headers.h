// The client information the system's servers receive: six headers on every request
// to the system's own hosts, and the map of the start-up policy check. Which hosts are
// the system's own is a setting (CloudSettings: domains and exact hosts).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace services {

struct OwnHosts {
  std::vector<std::string> domains;     // a host ending in "." + one of them passes
  std::vector<std::string> exactHosts;  // a host equal to one of them passes
};

// Whether a request to `url` carries the client headers (and its answers are read for
// notices): a relative address (no host) passes, else the lower-cased host by the two
// lists. A bare domain does not match its own suffix rule.
bool shouldAttachClientHeaders(const std::string& url, const OwnHosts& hosts);

// The build number: the package's when it parses above 0, else the digits of the
// software version (1.2.3 gives 123), else 0.
int64_t resolveBuildNumber(const std::string& packageBuildNumber, const std::string& softwareVersion);

// "language-REGION" (or the language alone) of a locale name such as "zh_Hans_CN" or
// "iw-IL", withdrawn codes replaced, the script left out.
std::string resolveLocale(const std::string& localeName);

// "windows" for the platform unless the installer store names "microsoft".
std::string resolveChannel(const std::string& installerStore);

struct ClientInfo {
  std::string platform = "windows";
  std::string channel = "official";
  std::string versionName;
  int64_t buildNumber = 0;
  int protocolVersion = 1;
  std::string locale;
  std::string osVersion;

  // "platform", "channel", "versionName", "buildNumber", "protocolVersion", "locale",
  // "osVersion".
  nlohmann::ordered_json toMap() const;
  // The six "X-App-..." headers into `headers` (replacing same-named entries); the
  // OS version travels only in the check's body.
  void applyClientHeaders(nlohmann::ordered_json& headers) const;
};

}  // namespace services
