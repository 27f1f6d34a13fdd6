#include "model/providers/settings/device_support_provider.h"

#include "cloud_api/app_web_api/app_web_api.h"
#include "logging/kq_log.h"
#include "model/providers/cloud_reply.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"

namespace model {

QCoro::Task<std::optional<bool>> DeviceSupportProvider::checkAddCode(Json code) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return std::nullopt;
  const std::string did = code.is_string() ? code.get<std::string>() : code.dump();
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->checkAddCode(user->id, user->authKey, did);
  const std::optional<int64_t> replyCode = cloud_reply::codeOf(answer.data);
  KQLog::file("checkAddCode response code:" + std::to_string(answer.statusCode) +
                  " code:" + (replyCode ? std::to_string(*replyCode) : std::string("null")),
              "API");
  if (answer.statusCode != 200) co_return std::nullopt;
  co_return answer.data.is_object() && answer.data.contains("code") && answer.data["code"].is_number() &&
      answer.data["code"] == 200;
}

QCoro::Task<std::optional<std::string>> DeviceSupportProvider::getPlainTextPassword(std::string deviceId) {
  co_return stores::DeviceManager::getInstance().getPlainTextPassword(deviceId);
}

QCoro::Task<bool> DeviceSupportProvider::savePlainTextPassword(std::string deviceId, std::string password) {
  co_return stores::DeviceManager::getInstance().savePlainTextPassword(deviceId, password);
}

}  // namespace model
