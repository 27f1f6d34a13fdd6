// DeviceSettingProvider: construction and the shared routines (reply map, BK type,
// access-point check, day comparison).
#include "model/providers/settings/device_setting_provider.h"

#include <QDateTime>
#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "model/providers/settings/reply_statements.h"
#include "model/providers/settings/setting_call.h"

namespace model {

DeviceSettingProvider::DeviceSettingProvider() = default;
DeviceSettingProvider::~DeviceSettingProvider() = default;

std::map<std::string, std::string> DeviceSettingProvider::getMap(const std::string& reply) {
  return settings::replyStatements(reply);
}

bool DeviceSettingProvider::_isBKType(const DeviceModel& model) { return model.isBK.value() || model.isRJ.value(); }

QCoro::Task<bool> DeviceSettingProvider::do_isApDevice(ModelPtr model) {
  model->isAP.set(false);
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestLocalDevice();
  if (answer.statusCode != 200 || !answer.data.is_string()) co_return false;
  const auto statements = getMap(answer.data.get<std::string>());
  auto id = statements.find("realdeviceid");
  if (id == statements.end()) id = statements.find("deviceid");
  if (id == statements.end() || id->second != model->id) co_return false;
  model->isAP.set(true);
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::dateCompare(std::string a, std::string b) {
  co_return settings::dayAfter(a, b);
}

}  // namespace model
