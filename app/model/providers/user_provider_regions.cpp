// The region list and the service region of a country.
#include <QCoroTask>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/user_provider.h"
#include "model/providers/user_region_list_fallback.h"
#include "stores/device_manager.h"

namespace model {

namespace {

std::string bodyText(const cloud_reply::Json& data) {
  return data.is_string() ? data.get<std::string>() : core::json::dump(data);
}

QCoro::Task<UserRegionListResponse> fetchRegionList(std::string key) {
  const std::shared_ptr<cloud_api::AppWebApi> api = cloud_api::AppWebApi::getInstance();
  auto request = api->requestUserRegionlist(key);
  const cloud_reply::Answer answer = co_await request;
  KQLog::file("result:" + std::to_string(answer.statusCode) + ", language: " + key, "API");
  co_return UserRegionListResponse{answer.statusCode, bodyText(answer.data)};
}

}  // namespace

QCoro::Task<std::optional<std::string>> UserProvider::userRegionList(std::string key) {
  auto list = user_region_list_fallback::getUserRegionList(
      key, services_.loadAsset,
      [key](const std::string& error, const std::string& trace) {
        KQLog::file("userRegionList fallback error:" + error + ", language: " + key + ", stackTrace:" + trace, "API");
      },
      [key]() { return fetchRegionList(key); });
  co_return co_await list;
}

QCoro::Task<std::optional<int64_t>> UserProvider::queryRegionByCode(std::string countryCode) {
  const std::weak_ptr<int> alive = alive_;
  KQLog::file("queryRegionCode begin", "API");
  const std::shared_ptr<cloud_api::AppWebApi> api = cloud_api::AppWebApi::getInstance();
  auto preferred = api->queryRegionCodePrefer(countryCode);
  cloud_reply::Answer answer = co_await preferred;
  cloud_reply::logStep("queryRegionCode end:", countryCode + " ", answer);
  if (answer.statusCode != 200) {
    KQLog::file("queryRegionCode begin Backup", "API");
    auto backup = api->queryRegionCode(countryCode);
    answer = co_await backup;
    cloud_reply::logStep("queryRegionCode end Backup:", countryCode + " ", answer);
    if (answer.statusCode != 200) co_return answer.statusCode;
  }
  (void)stores::DeviceManager::getInstance().setRegionByCode(bodyText(answer.data));
  core::launch(cloud_api::AppWebApi::reInit(), "AppWebApi.reInit");
  core::launch(cloud_api::AppWebClient::reInit(), "AppWebClient.reInit");
  if (alive.expired()) co_return answer.statusCode;  // the session ended while the query waited
  services_.reloadWakeServers();
  co_return answer.statusCode;
}

}  // namespace model
