/*
 * Fetches sound lists and uploads the user's sound files through the cloud web API. The reads give
 * a value only for status 200 and a body of the expected shape, and turn the client's JSON into
 * the providers' own types. A custom upload runs in order: a token for the file and time, a check
 * of the address it names, then the upload itself. No state is kept between calls.
 */
#include "model/providers/settings/noti_sound_provider.h"

#include <QUrl>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "logging/kq_log.h"

namespace model {

namespace noti_sound_provider {

using Answer = cloud_api::http::Json;

// The answer's list: the body's "data" member when the body wraps it.
const Answer& listOf(const Answer& body) {
  // The result refers into the body, so the body must outlive it. An object without "data" is
  // returned as it is and then fails the caller's array test.
  if (body.is_object()) {
    auto found = body.find("data");
    if (found != body.end()) return *found;
  }
  return body;
}

// The cloud client's ordered JSON as the providers' map.
JsonMap mapOf(const Answer& object) {
  JsonMap map;
  // The two JSON types differ, so each value crosses over as text: dumped by one and parsed by the
  // other.
  for (const auto& [key, value] : object.items()) map.emplace(key, Json::parse(value.dump()));
  return map;
}

bool isHttpsAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  return url.isValid() && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 &&
         !url.host().isEmpty();
}

}  // namespace noti_sound_provider

using namespace noti_sound_provider;

QCoro::Task<std::optional<JsonMap>> NotiSoundProvider::getLocalSoundFile(std::string language) {
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->getLocalSoundFile(language);
  KQLog::file("本地声音文件 statusCode :" + std::to_string(answer.statusCode), "API");
  KQLog::file("本地声音文件 response.data === " + answer.data.dump(), "API");
  // The object test comes before mapOf, which walks key and value pairs.
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return std::nullopt;
  co_return mapOf(answer.data);
}

QCoro::Task<std::optional<JsonList>> NotiSoundProvider::getCustomeSoundFile(std::string userId, std::string authKey) {
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->getCustomeSoundFile(userId, authKey);
  KQLog::file("自定义声音文件 statusCode :" + std::to_string(answer.statusCode), "API");
  // This points into the answer, which lives in the coroutine until it returns.
  const Answer& data = listOf(answer.data);
  KQLog::file("自定义声音文件 response.data === " + data.dump(), "API");
  // An empty array is a valid answer and gives an empty list, not none.
  if (answer.statusCode != 200 || !data.is_array()) co_return std::nullopt;
  JsonList list;
  for (const auto& item : data) list.push_back(Json::parse(item.dump()));
  co_return list;
}

QCoro::Task<std::optional<JsonMap>> NotiSoundProvider::getSoundToken(std::string userId, std::string authKey,
                                                                    std::string fileName, std::string saveTime) {
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->getSoundToken(userId, authKey, fileName, saveTime);
  // Only the status is logged here, since the body can carry the access token.
  KQLog::file("获取声音token " + std::to_string(answer.statusCode), "API");
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return std::nullopt;
  co_return mapOf(answer.data);
}

QCoro::Task<bool> NotiSoundProvider::uploadSoundFile(std::string url, std::string accessToken, std::string filePath,
                                                     std::string fileName) {
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer =
      co_await api->uploadSoundFile(url, accessToken, std::filesystem::path(filePath), fileName);
  // Success is exactly 200; a 201 or 204 would count as failed.
  co_return answer.statusCode == 200;
}

QCoro::Task<bool> NotiSoundProvider::uploadCustomeSoundFile(std::string userId, std::string authKey,
                                                            std::string filePath, std::string fileName) {
  // The clock gives milliseconds and the token request gets whole seconds: 1700000000123 becomes
  // "1700000000".
  const std::string saveTime = std::to_string(core::Clock::instance().nowMsSinceEpoch() / 1000);
  const std::optional<JsonMap> token = co_await getSoundToken(userId, authKey, fileName, saveTime);
  if (!token) co_return false;
  auto url = token->find("url");
  auto access = token->find("access_token");
  // Both members must be present and be text, because get<std::string>() throws on any other JSON
  // type.
  if (url == token->end() || access == token->end() || !url->second.is_string() || !access->second.is_string())
    co_return false;
  // The file and the access token go to the address the token names: only over https.
  if (!isHttpsAddress(url->second.get<std::string>())) {
    KQLog::warn("the sound upload address is not https; nothing sent", "API");
    co_return false;
  }
  const bool ok = co_await uploadSoundFile(url->second.get<std::string>(), access->second.get<std::string>(), filePath,
                                           fileName);
  KQLog::file(std::string("上传>>") + (ok ? "true" : "false"), "API");
  co_return ok;
}

}  // namespace model
