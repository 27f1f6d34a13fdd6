#include "shell/utils/app_local_utils.h"

#include <QCryptographicHash>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "translations/app_translation_service.h"
#include "translations/ui_locale.h"

namespace shell {
namespace {

constexpr int kDefaultCells = 16;
constexpr size_t kSaltLength = 8;

std::string& saltSetting() {
  static std::string salt;
  return salt;
}

std::optional<std::string> bindSalt() {
  std::string salt = saltSetting();
  if (salt.empty()) salt = qEnvironmentVariable("CORVANE_BIND_PASSWORD_SALT").toStdString();
  if (salt.size() != kSaltLength) return std::nullopt;
  for (const char c : salt)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
  return salt;
}

int cellCount(const nlohmann::json& list, size_t index) {
  if (index >= list.size() || !list[index].is_number()) return kDefaultCells;
  const double value = std::trunc(list[index].get<double>());
  if (!std::isfinite(value) || value < 1) return kDefaultCells;
  return value > 1e6 ? kDefaultCells : int(value);
}

}  // namespace

void AppLocalUtils::setBindPasswordSalt(std::string salt) { saltSetting() = std::move(salt); }

std::optional<QString> AppLocalUtils::generateBindPassword(const QString& deviceId) {
  const auto salt = bindSalt();
  if (!salt) return std::nullopt;
  const QByteArray input = QByteArray::fromStdString(*salt) + "(psw:" + deviceId.toUtf8() + ")";
  const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Md5);
  QByteArray picked;
  for (int i = 0; i < digest.size(); i += 2) picked.append(digest[i]);
  return QStringLiteral("KQSW") + QString::fromLatin1(picked.toHex());
}

bool AppLocalUtils::getSupportAPCDevice() {
  // The language the user is in, even where its texts are shown in English.
  const auto locale = AppTranslationService::requestedLocale();
  if (!locale) return false;
  const std::string language = canonicalLanguage(locale->language);
  return language == "th" || language == "ko" || language == "pl" || language == "ru" || language == "he";
}

bool AppLocalUtils::deviceLimitAnswer(int statusCode, const nlohmann::json& body) {
  if (statusCode != 200 || !body.is_object()) return false;
  const auto data = body.find("data");
  if (data == body.end() || !data->is_object()) return false;
  const auto result = data->find("result");
  if (result == data->end() || !result->is_boolean()) return false;
  return !result->get<bool>();
}

QCoro::Task<bool> AppLocalUtils::checkDeviceLimitToOEMID(std::string deviceId) {
  auto* users = core::tryFind<model::IUserProvider>();
  if (!users) co_return false;
  const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
  if (!user) co_return false;
  try {
    auto api = cloud_api::AppWebApi::getInstance();
    auto query = api->queryDeviceLimitStatusOnClient(user->userId, user->authKey, deviceId);
    const cloud_api::HttpAnswer answer = co_await std::move(query);
    KQLog::file("queryDeviceLimitStatusOnClient user.userId:" + std::to_string(user->userId) + " did:" + deviceId + " " +
                answer.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    co_return deviceLimitAnswer(answer.statusCode, answer.data);
  } catch (const std::exception& error) {
    KQLog::warn(std::string("queryDeviceLimitStatusOnClient failed: ") + error.what());
    co_return false;
  }
}

std::array<int, 3> normalizePlayerCellsConfig(const nlohmann::json& stored) {
  const nlohmann::json list = stored.is_array() ? stored : nlohmann::json::array();
  return {64, cellCount(list, 1), cellCount(list, 2)};
}

QString twoDigits(int value) { return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value); }

}  // namespace shell
