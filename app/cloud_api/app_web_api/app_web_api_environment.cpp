#include "cloud_api/app_web_api/app_web_api_environment.h"

#include <QCoroTask>
#include <chrono>
#include <optional>

#include "core/clock.h"
#include "logging/kq_log.h"
#include "platform/channel_call.h"
#include "platform/platform_messenger.h"
#include "platform/user_manager.h"

namespace cloud_api {

namespace {

// Every request carries the zone. Its answer comes back through the UI thread's event
// loop, so a request asked for while that thread is busy (building a page) would wait for
// it; the zone changes seldom, so the last answer serves for a while.
constexpr std::chrono::milliseconds kZoneKept{60'000};

struct KeptZone {
  std::optional<std::string> name;
  std::chrono::milliseconds at{0};
};

QCoro::Task<core::Result<std::string>> runnerTimeZone() {
  static KeptZone kept;
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  if (kept.name && now - kept.at < kZoneKept) co_return core::Result<std::string>::success(std::string(*kept.name));
  const platform::ChannelReply reply = co_await platform::invokeChannel(
      platform::platformMessenger(), "fluxor_native_timezone", "getLocalTimezone", nullptr);
  if (!reply.ok()) co_return core::Result<std::string>::failure(reply.code, reply.message);
  const auto* name = reply.value.GetIf<std::string>();
  if (!name) co_return core::Result<std::string>::failure("type_error", "the time zone is not a text");
  kept = KeptZone{*name, core::Clock::instance().monotonic()};
  co_return core::Result<std::string>::success(*name);
}

}  // namespace

AppWebApiEnvironment AppWebApiEnvironment::processDefaults() {
  AppWebApiEnvironment environment;
  std::vector<std::string> problems;
  environment.settings = CloudSettings::fromEnvironment(&problems);
  for (const auto& problem : problems) KQLog::warn(problem, "API");
  environment.appInfo = [] { return platform::AppInfo::getAppInfo(); };
  environment.currentUser = [] { return platform::UserManager::getInstance().currentUser(); };
  environment.localTimeZone = runnerTimeZone;
#ifdef NDEBUG
  environment.releaseBuild = true;
#else
  environment.releaseBuild = false;
#endif
  return environment;
}

}  // namespace cloud_api
