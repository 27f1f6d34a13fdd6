#include "cloud_api/app_web_api/app_web_api_environment.h"

#include <QCoroTask>

#include "logging/kq_log.h"
#include "platform/channel_call.h"
#include "platform/platform_messenger.h"
#include "platform/user_manager.h"

namespace cloud_api {

namespace {

QCoro::Task<core::Result<std::string>> runnerTimeZone() {
  const platform::ChannelReply reply = co_await platform::invokeChannel(
      platform::platformMessenger(), "fluxor_native_timezone", "getLocalTimezone", nullptr);
  if (!reply.ok()) co_return core::Result<std::string>::failure(reply.code, reply.message);
  const auto* name = reply.value.GetIf<std::string>();
  if (!name) co_return core::Result<std::string>::failure("type_error", "the time zone is not a text");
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
