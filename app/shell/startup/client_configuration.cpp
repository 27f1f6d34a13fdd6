/*
 * Finds the client's JSON configuration file, checks it and puts it in force, in two separate
 * steps. Reading settles which file counts, runs the blocks through their parsers with a list for
 * problems and keeps only the document and the demo account. Applying runs parsers again on that
 * document, without a list, so it relies on a document that reading accepted. Without a file both
 * steps succeed and change nothing.
 */
#include "shell/startup/client_configuration.h"

#include <QHostAddress>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "basedeps/durations.h"
#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloud_api/http/tls_config.h"
#include "core/json_util.h"
#include "device/lan_search/device_search.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/wakeup/wakeup_settings.h"
#include "logging/kq_log.h"
#include "model/providers/push/push_settings.h"
#include "shell/brand/app_global.h"
#include "shell/startup/deployment_block.h"

namespace shell {

namespace client_configuration_cpp {

constexpr const char* kOption = "--config";
constexpr const char* kFileVariable = "CORVANE_CLOUD_CONFIG";
constexpr const char* kDeviceKeyVariable = "CORVANE_DEVICE_KEY_SECRET";
// 1 << 20 is 1,048,576 bytes; a file of exactly that size still passes, as only a larger one is
// refused.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;
constexpr int kMaxDepth = 8;

// The demo account lives here from the moment a configuration is applied; it is none until then.
std::optional<DemoAccount>& demoAccountInForce() {
  static std::optional<DemoAccount> account;
  return account;
}

// The file the option names, taken out of the arguments; "" when the option is
// there without a file; none without the option.
std::optional<QString> takeOption(QStringList& arguments) {
  const QString option = QString::fromLatin1(kOption);
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.startsWith(option + QLatin1Char('='))) {
      // The option's 8 characters and the "=" are skipped: "--config=a.json" gives "a.json" and
      // "--config=" gives an empty name. The name is copied before removeAt, since `argument`
      // refers into the list being changed.
      const QString file = argument.mid(option.size() + 1);
      arguments.removeAt(i);
      return file;
    }
    if (argument == option) {
      // "--config a.json" loses both entries; "--config" as the last argument loses one and gives
      // an empty name, which the caller reports as an error. The loop ends at the first option
      // found, so a second one stays in the arguments.
      const QString file = i + 1 < arguments.size() ? arguments[i + 1] : QString();
      arguments.remove(i, i + 1 < arguments.size() ? 2 : 1);
      return file;
    }
  }
  return std::nullopt;
}

// On failure `problem` gets only the end of the message; the caller puts the file's name before
// it.
std::optional<std::string> readText(const std::string& file, std::string& problem) {
  std::error_code error;
  // The overload with an error code makes a missing file a reported problem instead of an
  // exception.
  const auto size = std::filesystem::file_size(file, error);
  if (error) {
    problem = "cannot be read (" + error.message() + ")";
    return std::nullopt;
  }
  if (size > kMaxFileSize) {
    problem = "is larger than 1 MiB";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = "cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The "lanSearch" block: where the LAN search's probe goes ("probeHost", a numeric
// IPv4 address; "probePort", 1 to 65535), so that a demo or a test aims it at a
// simulator. Problems are added to `problems`; the settings are `base` with the fields
// that were valid.
device::LanSearchSettings lanSearchSettings(const nlohmann::json& block, device::LanSearchSettings base,
                                            std::vector<std::string>* problems) {
  // Applying passes no list, so a problem is then dropped and the field keeps its value from
  // `base`.
  const auto problem = [&](const char* text) {
    if (problems) problems->push_back(text);
  };
  if (!block.is_object()) {
    problem("\"lanSearch\" is not an object");
    return base;
  }
  if (const auto host = block.find("probeHost"); host != block.end()) {
    QHostAddress address;
    if (!host->is_string() || !address.setAddress(QString::fromStdString(host->get<std::string>())) ||
        address.protocol() != QAbstractSocket::IPv4Protocol) {
      problem("\"lanSearch\": \"probeHost\" needs a numeric IPv4 address");
    } else {
      base.probeHost = host->get<std::string>();
    }
  }
  if (const auto port = block.find("probePort"); port != block.end()) {
    // The type is tested before the value is read, since get on a text would throw. 65535 passes,
    // 65536 and 0 do not, and neither does 5000.0, which JSON holds as a floating-point number.
    // What passes fits uint16_t, so the cast below loses nothing.
    if (!port->is_number_integer() || port->get<int64_t>() < 1 || port->get<int64_t>() > 65535) {
      problem("\"lanSearch\": \"probePort\" needs a port from 1 to 65535");
    } else {
      base.probePort = static_cast<uint16_t>(port->get<int64_t>());
    }
  }
  return base;
}

// Leaving the block out is fine; once it is there, both members are required, and the account is
// set only when both are valid.
void checkDemoAccount(const nlohmann::json& document, ClientConfiguration& configuration,
                      std::vector<std::string>& problems) {
  const auto found = document.find("demoAccount");
  if (found == document.end()) return;
  const auto text = [&](const char* name) -> std::optional<std::string> {
    // A block that is not an object counts as having neither member, so it is reported once for
    // each name.
    const auto member = found->is_object() ? found->find(name) : found->end();
    if (member != found->end() && member->is_string() && !member->get<std::string>().empty())
      return member->get<std::string>();
    problems.push_back(std::string("\"demoAccount\" needs \"") + name + "\" as a non-empty text");
    return std::nullopt;
  };
  // Both members are looked up before either result is tested, so a block lacking both gets both
  // problems in one run.
  const auto account = text("account");
  const auto password = text("password");
  if (account && password) configuration.demoAccount = DemoAccount{*account, *password};
}

}  // namespace client_configuration_cpp

// The option wins over the environment variable. The caller must look at `error` first: the option
// is already gone from `arguments`, and `file` may already be set, when a check fails.
ConfigurationOutcome readClientConfiguration(QStringList& arguments) {
  using namespace client_configuration_cpp;
  ConfigurationOutcome outcome;
  std::string file;
  if (const auto named = takeOption(arguments)) {
    // An option without a file is an error; it does not fall back to the environment variable.
    if (named->isEmpty()) {
      outcome.error = std::string(kOption) + " needs a configuration file";
      return outcome;
    }
    file = named->toStdString();
  } else if (const char* variable = std::getenv(kFileVariable); variable && *variable) {
    file = variable;
  } else {
    return outcome;
  }
  outcome.configuration.file = file;
  const std::string prefix = "configuration file " + file + ": ";

  std::string problem;
  const auto text = readText(file, problem);
  if (!text) {
    outcome.error = prefix + problem;
    return outcome;
  }
  auto document = core::json::parseBounded(*text, kMaxDepth);
  if (!document) {
    outcome.error = prefix + "not JSON, or nested deeper than " + std::to_string(kMaxDepth);
    return outcome;
  }
  if (!document->is_object()) {
    outcome.error = prefix + "not a JSON object";
    return outcome;
  }
  // The blocks share this list and checking goes on after a problem, so one start reports them
  // together, as in "configuration file F: A; B".
  std::vector<std::string> problems;
  (void)cloud_api::CloudSettings::fromJson(*document, &problems);
  if (document->contains("wakeup")) (void)device::WakeupSettings::fromJson(document->at("wakeup"), &problems);
  if (document->contains("push")) (void)model::push::PushSettings::fromJson(document->at("push"), &problems);
  if (document->contains("p2p")) (void)device::ClientIdentitySettings::fromJson(document->at("p2p"), {}, &problems);
  if (document->contains("lanSearch")) (void)lanSearchSettings(document->at("lanSearch"), {}, &problems);
  if (document->contains("deployment")) (void)deploymentSettingsFromJson(document->at("deployment"), {}, &problems);
  // The last argument is false here, where nothing may take effect yet, and true when the
  // configuration is applied.
  if (document->contains("durations")) basedeps::clientDurations().read(document->at("durations"), &problems, false);
  if (document->contains("deviceKeySecret") && !document->at("deviceKeySecret").is_string())
    problems.push_back("\"deviceKeySecret\" is not a text");
  checkDemoAccount(*document, outcome.configuration, problems);
  if (!problems.empty()) {
    outcome.error = prefix + problems.front();
    for (size_t i = 1; i < problems.size(); ++i) outcome.error += "; " + problems[i];
    return outcome;
  }
  // Handed over only after the checks, so after an error the outcome's document stays null.
  outcome.configuration.document = std::move(*document);
  return outcome;
}

bool applyClientConfiguration(const ClientConfiguration& configuration, std::string* error) {
  using namespace client_configuration_cpp;
  // An empty name means that no configuration was given: the environment, the settings and the
  // demo account stay as they are.
  if (configuration.file.empty()) return true;
  const nlohmann::json& document = configuration.document;
  ::setenv(kFileVariable, configuration.file.c_str(), 1);
  const auto settings = cloud_api::CloudSettings::fromJson(document, nullptr);
  if (!settings.extraCaFile.empty()) {
    std::string problem;
    // This step can fail, so it comes before the blocks below: a refused CA file leaves their
    // settings and the demo account untouched.
    if (!cloud_api::http::setExtraCaFile(settings.extraCaFile, &problem)) {
      if (error) *error = "configuration file " + configuration.file + ": \"extraCaFile\": " + problem;
      return false;
    }
  }
  if (document.contains("p2p")) {
    auto& identity = device::ClientIdentitySettings::current();
    identity = device::ClientIdentitySettings::fromJson(document.at("p2p"), identity, nullptr);
  }
  if (document.contains("lanSearch")) {
    auto& lan = device::LanSearchSettings::current();
    // The settings in force serve as the base, so a block with only "probePort": 5000 changes the
    // port and keeps the present host.
    lan = lanSearchSettings(document.at("lanSearch"), lan, nullptr);
  }
  if (document.contains("deployment")) {
    auto& deployment = AppGlobal::deploymentSettings();
    deployment = deploymentSettingsFromJson(document.at("deployment"), deployment, nullptr);
  }
  if (document.contains("durations")) basedeps::clientDurations().read(document.at("durations"), nullptr, true);
  if (document.contains("deviceKeySecret"))
    ::setenv(kDeviceKeyVariable, document.at("deviceKeySecret").get<std::string>().c_str(), 1);
  // Assigned even when the configuration names no account, which clears one applied earlier.
  demoAccountInForce() = configuration.demoAccount;
  // The log gets the file's name and whether there is a demo account, but not the account itself.
  KQLog::info("client configuration from " + configuration.file +
              (configuration.demoAccount ? " (with a demo account)" : ""));
  return true;
}

// The reference is to the stored value itself, so it shows a later configuration once that is
// applied.
const std::optional<DemoAccount>& configuredDemoAccount() { return client_configuration_cpp::demoAccountInForce(); }

}  // namespace shell
