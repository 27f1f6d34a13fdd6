// Hosts, ports and keys of the maker's cloud services: settings with built-in
// defaults, overridden by a JSON object (a configuration file for the demo and for
// deployments; tests set fields directly). Hosts may carry a port ("host:port").
//
// Every built-in host is a name under ".invalid" (RFC 2606), which never resolves:
// a client run without configuration reaches no one, and a token never goes to
// whoever owns a real-looking name. Deployments set the hosts in the configuration.
//
// Keys and secrets have no built-in value: requests that need one are signed with
// the empty key until one is configured. The development host and the LAN test
// server are empty (not configured) by default and are never contacted then.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace cloud_api {

struct CloudSettings {
  // Main API: the host used while no region is known, and the regional hosts
  // prefix + region code + domain.
  std::string defaultMainHost = "api.corvane-cloud.invalid";
  std::string mainHostPrefix = "api-r";
  std::string mainHostDomain = ".corvane-cloud.invalid";
  // API gateway: prefix + region code + domain.
  std::string gatewayHostPrefix = "gw-r";
  std::string gatewayHostDomain = ".corvane-gateway.invalid";
  // Development host (HTTPS) and LAN test server (plain HTTP): debug builds only.
  std::string devHost;
  int devPort = 2334;
  std::string lanTestHost;
  int lanTestPort = 8833;
  // Region services (answer "/area/query?code=").
  std::string regionServicePreferredHost = "area.corvane-cloud.invalid";
  std::string regionServiceBackupHost = "area-bak.corvane-cloud.invalid";
  // Further services of the maker (base addresses; the endpoint paths are appended).
  std::string nvrBindingServiceUrl = "https://nvr-bind.corvane-cloud.invalid";
  std::string deviceAuthServiceUrl = "https://dev-auth.corvane-cloud.invalid";
  std::string deviceResetServiceUrl = "https://dev-reset.corvane-cloud.invalid";
  std::string orderServiceUrl = "https://order.corvane-cloud.invalid";
  // The camera's access point and its factory administrator.
  std::string accessPointHost = "192.168.10.1";
  int accessPointPort = 81;
  std::string factoryAdminName = "admin";
  std::string factoryAdminPassword = "888888";
  // Signing keys (never logged).
  std::string deviceAuthSecretKey;
  std::string deviceAuthAccessKey;
  std::string deviceResetSecretKey;
  std::string deviceResetAccessKey;
  std::string lwlxAppId;
  std::string lwlxAppSecret;
  std::string bwlxAppId;
  std::string bwlxSecret;
  std::string veggAppId;
  std::string veggCipherKey;
  // Account and configuration client: account gateway prefix + region + domain, the
  // development gateway (debug builds), the configuration hosts (base addresses) and
  // the key pairs of the anonymous signature, chosen by the app variant.
  std::string accountGatewayHostPrefix = "account-r";
  std::string accountGatewayHostDomain = ".corvane-account.invalid";
  std::string accountDevHost = "account-dev.corvane-account.invalid";
  int accountDevPort = 2334;
  std::string configServiceUrl = "https://config.corvane-account.invalid";
  std::string configServiceUrlRegion2 = "https://config-hk.corvane-account.invalid";
  std::string configServiceUrlRegion3 = "https://config-us.corvane-account.invalid";
  std::string configServiceUrlRegion4 = "https://config-eu.corvane-account.invalid";
  std::string accountAccessKey;
  std::string accountSecretKey;
  std::string kelvaroAccessKey;
  std::string kelvaroSecretKey;
  std::string kzrtqmAccessKey;
  std::string kzrtqmSecretKey;
  std::string qubranAccessKey;
  std::string qubranSecretKey;
  // The older firmware host (plain HTTP) and the bird-detection AI service.
  std::string legacyFirmwareHost = "firmware-old.corvane-cloud.invalid";
  int legacyFirmwarePort = 808;
  std::string birdAiServiceUrl = "https://bird-ai.corvane-cloud.invalid";
  // SIM-card services (base addresses with their scheme): the maker's 4G payment host
  // and card-registration host, and the card-information services of the vendors
  // (LWLX speaks plain HTTP).
  std::string payment4gServiceUrl = "https://pay4g.corvane-cloud.invalid";
  std::string cardRegistrationServiceUrl = "https://card4g.corvane-cloud.invalid";
  std::string lwlxServiceUrl = "http://cards.lwlx-vendor.invalid";
  std::string bwlxServiceUrl = "https://cards.bwlx-vendor.invalid";
  std::string veggServiceUrl = "https://cards.vegg-vendor.invalid";
  // The AI box: the default host and the regional hosts prefix + lower-cased region +
  // domain (HTTPS; a host may carry a port and a path).
  std::string aiBoxDefaultHost = "aibox.corvane-cloud.invalid";
  std::string aiBoxHostPrefix = "aibox-";
  std::string aiBoxHostDomain = ".corvane-cloud.invalid";
  // The outside AI-agent service: its base URL (business and token requests), its
  // WebSocket base URL, and the maker's key pair and vendor id there (never logged).
  std::string joyAiBaseUrl = "https://agent-api.joyinside.invalid";
  std::string joyAiWebSocketBaseUrl = "wss://agent-ws.joyinside.invalid";
  std::string joyAiAccessKeyId;
  std::string joyAiAccessKeySecret;
  std::string joyAiVendorId = "723438";  // the maker's vendor id at the AI-agent service
  // The client policy: the system's own hosts, which get the client headers and whose
  // answers are read for server notices (a host ending in "." + one of the domains,
  // or one of the exact hosts), and the regional policy gateway prefix + region +
  // domain (HTTPS).
  std::vector<std::string> ownHostDomains = {"corvane-cloud.invalid", "corvane-gateway.invalid",
                                             "corvane-account.invalid", "corvane-policy.invalid"};
  std::vector<std::string> ownExactHosts = {"api.corvane-cloud.invalid", "policy-r1.corvane-policy.invalid"};
  std::string policyGatewayHostPrefix = "policy-r";
  std::string policyGatewayHostDomain = ".corvane-policy.invalid";
  // The response cache's disk store: <folder>/<name>.db; an empty folder means the
  // app-data folder of the user.
  std::string cacheDatabaseName = "web_api_cache";
  std::filesystem::path cacheFolder;
  // An extra CA (PEM) trusted besides the system's, e.g. the simulator's test CA.
  std::filesystem::path extraCaFile;

  // The defaults with the known keys of `overrides` applied (same names as the
  // fields). Unknown keys and values of the wrong type are reported in `problems`.
  static CloudSettings fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems = nullptr);
  // The defaults, overridden by the JSON file named by CORVANE_CLOUD_CONFIG when set.
  static CloudSettings fromEnvironment(std::vector<std::string>* problems = nullptr);

  // "https://" + prefix + region + domain.
  std::string mainUrlOfRegion(const std::string& region) const;
  std::string gatewayUrlOfRegion(const std::string& region) const;
  std::string defaultMainUrl() const { return "https://" + defaultMainHost; }
  // Empty when not configured.
  std::string devUrl() const;
  std::string lanTestUrl() const;
  std::filesystem::path cacheDatabaseFile() const;
  // The account client's hosts: "https://" + prefix + region + domain; the
  // development gateway; the configuration host of a region ("2", "3", "4"; any other
  // gives the default one).
  std::string accountGatewayUrlOfRegion(const std::string& region) const;
  std::string accountDevUrl() const;
  std::string configUrlOfRegion(const std::string& region) const;
  // The AI box: "https://" + default host, or + prefix + region + domain.
  std::string aiBoxDefaultUrl() const { return "https://" + aiBoxDefaultHost; }
  std::string aiBoxUrlOfRegion(const std::string& lowerCaseRegion) const;
  // The client policy's gateway of a region.
  std::string policyGatewayUrlOfRegion(const std::string& region) const;
};

// A stored region code becomes part of a host name: only a code of digits is one.
bool isRegionCode(const std::string& text);

}  // namespace cloud_api
