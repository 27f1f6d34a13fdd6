// Where a session learns its P2P identity: the client-id service (global and regional),
// the device authentication service ("/getInitstring"), the probe servers of the P2P
// service network and the camera's own access point. Every address is a setting; the
// cloud services are HTTPS with verified certificates by default. The init-string
// table per client-id group is deployment data read from a configuration file (empty
// until one is loaded).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace device {

struct ClientIdentitySettings {
  // GET <url>?vuid=<id>; "{region}" in the regional URL is replaced by the region code.
  std::string clientIdGlobalUrl = "https://vuid.corvane-cloud.invalid/";
  std::string clientIdRegionalUrl = "https://vuid-{region}.corvane-cloud.invalid/";
  // POST <url>/getInitstring.
  std::string deviceAuthServiceUrl = "https://dev-auth.corvane-cloud.invalid";
  // The P2P service servers the network probe asks (IPv4 addresses), their port and
  // the probe's local UDP port.
  std::vector<std::string> probeServers;
  uint16_t probePort = 32088;
  uint16_t probeLocalPort = 32088;
  // The camera's access point (plain HTTP: the camera serves nothing else).
  std::string accessPointHost = "192.168.168.1";
  uint16_t accessPointPort = 81;
  // Client-id group (first four characters) -> the P2P service's init string.
  std::map<std::string, std::string> initStrings;

  // The process-wide settings (set at start and by tests).
  static ClientIdentitySettings& current();

  // `base` with the members of a JSON object of the same names ("probeServers" a list
  // of texts, "initStrings" an object of texts, ports 0..65535) applied; unknown
  // members and values of the wrong type are reported and leave the field as it was.
  static ClientIdentitySettings fromJson(const nlohmann::json& overrides, ClientIdentitySettings base,
                                         std::vector<std::string>* problems);
};

// Reads a JSON object {"GROUP": "init string", ...} into `settings.initStrings`.
// False (and nothing changes) when the file cannot be read or is not such an object.
bool loadInitStringTable(const std::filesystem::path& path, ClientIdentitySettings& settings);

}  // namespace device
