// Environments of the main API client for tests: app information, preferences and
// the signed-in user as plain values.
#pragma once

#include <QCoroTask>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/preference_reader.h"
#include "platform/user_info.h"

namespace cloud_api::testing {

// Builds API clients whose inputs are plain values held in memory. TestWorld holds those values
// behind shared pointers, and environment() hands the same pointers to the preferences and
// callbacks. A test can therefore write through them after the client exists, and the next
// callback returns the new value. The settings are moved in once and do not follow the world.
// readyApi turns an environment into an initialised client.
class MapPreferences final : public PreferenceReader {
 public:
  std::map<std::string, std::string> values;
  std::optional<std::string> getString(const std::string& key) const override {
    const auto found = values.find(key);
    // A key stored with an empty string still counts as present; only a missing key gives none.
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

inline platform::AppInfo appInfo(std::string isDebug = "0", std::string pushMask = "CORVANE", std::string vlog = "0") {
  platform::AppInfo info;
  info.version = "0.8.5";
  info.buildNumber = "17";
  info.oemID = "PRENTOL";
  info.pushMask = pushMask;
  info.isDebug = isDebug;
  info.vlog = vlog;
  return info;
}

inline std::shared_ptr<platform::UserInfo> user(int64_t id, std::string authKey) {
  auto record = std::make_shared<platform::UserInfo>();
  record->id = id;
  record->account = "owner@example.com";
  record->authKey = std::move(authKey);
  return record;
}

// Values that the test may change after the environment is made.
struct TestWorld {
  std::shared_ptr<MapPreferences> preferences = std::make_shared<MapPreferences>();
  std::shared_ptr<platform::AppInfo> info = std::make_shared<platform::AppInfo>(appInfo());
  // The inner pointer starts null, so currentUser returns null until a test assigns *signedIn.
  // Assign through the outer pointer: replacing it leaves environments made earlier on the old
  // one.
  std::shared_ptr<std::shared_ptr<platform::UserInfo>> signedIn =
      std::make_shared<std::shared_ptr<platform::UserInfo>>();
  std::shared_ptr<bool> userThrows = std::make_shared<bool>(false);

  AppWebApiEnvironment environment(CloudSettings settings) const {
    AppWebApiEnvironment environment;
    environment.settings = std::move(settings);
    environment.preferences = preferences;
    // The coroutine reads info from the closure, not from its own frame. With no co_await before
    // that read, it finishes during the call; adding one would require a local copy first.
    environment.appInfo = [info = info]() -> QCoro::Task<core::Result<platform::AppInfo>> {
      co_return core::Result<platform::AppInfo>::success(*info);
    };
    environment.currentUser = [signedIn = signedIn, userThrows = userThrows] {
      // Checked on each call and before the user is read, so the exception wins even when someone
      // is signed in.
      if (*userThrows) throw std::runtime_error("stored record unreadable");
      return *signedIn;
    };
    environment.localTimeZone = []() -> QCoro::Task<core::Result<std::string>> {
      co_return core::Result<std::string>::success("Europe/Berlin");
    };
    environment.releaseBuild = true;
    return environment;
  }
};

inline std::shared_ptr<AppWebApi> readyApi(const AppWebApiEnvironment& environment) {
  auto api = AppWebApi::create(environment);
  QCoro::waitFor(api->initialise());
  return api;
}

}  // namespace cloud_api::testing
