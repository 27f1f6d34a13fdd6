// The client's one configuration file: the cloud's hosts, ports and keys (top level,
// cloud_api::CloudSettings), the wake-up servers ("wakeup"), the push broker ("push"),
// the P2P identity services ("p2p"), the device-key secret ("deviceKeySecret"), the
// deployment's document and partner addresses ("deployment", deployment_block.h), the
// lengths of durations it waits for ("durations", basedeps/durations.h) and, for the
// demo, the account the login page offers ("demoAccount": {"account", "password"}). Named by "--config FILE" (or "--config=FILE") on the command line, else
// by CORVANE_CLOUD_CONFIG. The whole file is checked at start: a file that cannot be
// read, is not JSON or has a field of the wrong type stops the start with a message
// naming the file and the field. Secrets are never written to the log.
#pragma once

#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace shell {

struct DemoAccount {
  std::string account;
  std::string password;
};

struct ClientConfiguration {
  std::string file;         // empty: no configuration file (every host stays unresolvable)
  nlohmann::json document;  // the checked JSON object
  std::optional<DemoAccount> demoAccount;
};

struct ConfigurationOutcome {
  ClientConfiguration configuration;
  std::string error;  // "configuration file F: ..." when the start must not go on
};

// Reads and checks the file `arguments` or the environment names, and takes the
// configuration option out of `arguments`. Nothing is applied.
ConfigurationOutcome readClientConfiguration(QStringList& arguments);

// Puts a checked configuration in force for this process: the file becomes
// CORVANE_CLOUD_CONFIG for the cloud, wake-up and push readers, the P2P identity
// settings, the durations and the extra CA are set, the device-key secret and the demo
// account kept.
// False with `error` when the CA file named cannot be used.
bool applyClientConfiguration(const ClientConfiguration& configuration, std::string* error);

// The demo account of the configuration in force, if it names one.
const std::optional<DemoAccount>& configuredDemoAccount();

}  // namespace shell
