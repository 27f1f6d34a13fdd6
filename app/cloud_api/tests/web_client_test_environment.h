// Environments of the account and configuration client for tests: app information,
// preferences, time zone, locale and system information as plain values.
#pragma once

#include <QCoroTask>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "test_environment.h"

namespace cloud_api::testing {

// Builds account clients from in-memory values that a test can change while the client lives.
// WebClientWorld shares its preferences, app information and system information with the
// environment it makes, so later writes through those pointers show in the next read. Time zone,
// locale, host name and advertising id are constants unless the test replaces the callback in the
// returned environment before passing it to readyClient.
class MapClientPreferences final : public ClientPreferences {
 public:
  std::map<std::string, std::variant<std::string, int64_t>> values;
  std::optional<std::string> getString(const std::string& key) const override {
    const auto found = values.find(key);
    // A value of the other type reads as missing, where std::get alone would throw. With int64_t 5
    // under a key, getString gives none and getInt gives 5.
    if (found == values.end() || !std::holds_alternative<std::string>(found->second)) return std::nullopt;
    return std::get<std::string>(found->second);
  }
  std::optional<int64_t> getInt(const std::string& key) const override {
    const auto found = values.find(key);
    if (found == values.end() || !std::holds_alternative<int64_t>(found->second)) return std::nullopt;
    return std::get<int64_t>(found->second);
  }
  [[nodiscard]] bool setString(const std::string& key, const std::string& value) override {
    // Overwrites whatever the key held, including an integer, after which getInt finds none there.
    values[key] = value;
    return true;
  }
};

struct WebClientWorld {
  std::shared_ptr<ClientPreferences> preferences = std::make_shared<MapClientPreferences>();
  std::shared_ptr<platform::AppInfo> info = std::make_shared<platform::AppInfo>(appInfo());
  // Two levels: the pointer is shared with the callback, while resetting the optional inside makes
  // systemInfo return none.
  std::shared_ptr<std::optional<SystemInfo>> system = std::make_shared<std::optional<SystemInfo>>(
      SystemInfo{"12", "6.1.0-28-amd64", "Debian GNU/Linux 12 (bookworm)", "desk-01"});

  // The cast is unchecked, so call this only while preferences still holds a MapClientPreferences.
  // The field has the base type and accepts other implementations.
  MapClientPreferences& map() const { return static_cast<MapClientPreferences&>(*preferences); }

  AppWebClientEnvironment environment(CloudSettings settings) const {
    AppWebClientEnvironment environment;
    environment.settings = std::move(settings);
    environment.preferences = preferences;
    environment.appInfo = [info = info]() -> QCoro::Task<core::Result<platform::AppInfo>> {
      co_return core::Result<platform::AppInfo>::success(*info);
    };
    environment.localTimeZone = []() -> QCoro::Task<core::Result<std::string>> {
      co_return core::Result<std::string>::success("Europe/Berlin");
    };
    environment.uiLocale = [] { return std::optional<shell::UiLocale>(shell::UiLocale{"en", "", "US"}); };
    environment.systemInfo = [system = system] { return *system; };
    // Differs from the "desk-01" in system, so a result shows which of the two sources it came
    // from.
    environment.localHostName = [] { return std::string("desk-01.local"); };
    environment.advertisingId = [] { return std::optional<std::string>("ooxx"); };
    return environment;
  }
};

inline std::shared_ptr<AppWebClient> readyClient(const AppWebClientEnvironment& environment) {
  auto client = AppWebClient::create(environment);
  // Runs the event loop until the task ends, so queued events may be handled before the client is
  // returned.
  QCoro::waitFor(client->_internal());
  return client;
}

}  // namespace cloud_api::testing
