/*
 * Searches for an event message's video in two stages: a file query under each of its ids, then,
 * if that gives no name, the device's cloud index over three days. requestMessageVideoUrlsFallback
 * runs them in this order and logs the outcome. The second stage needs a cloud address and key,
 * fetched when the key is missing and kept on the shared device entry. A refused or malformed
 * answer counts as no result for that id or day and the search moves on, so callers get an empty
 * list rather than an error.
 */
#include "pages/app_cloud_play/cloud_message_fallback.h"

#include <QtCore/QTime>
#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "logging/kq_log.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/video/cloud_day_readers.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "pages/app_cloud_play/cloud_replay_sources.h"

namespace pages::cloud_play {

namespace {

constexpr std::string_view kFallbackLogTag = "Cloud";

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // A blank text must leave here: substr from npos would throw. For " 12 " the first kept
  // character is at 1 and the last at 2, so two are taken.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

using model::cloud_day::Json;

// The text of `key`, or of `otherKey` when the first is absent; empty when neither.
std::string textOr(const Json& item, const char* key, const char* otherKey) {
  const Json* value = model::cloud_day::member(item, key);
  // The other spelling is tried only when the first key is absent. A first key that is there but
  // holds no text gives the empty text.
  if (!value) value = model::cloud_day::member(item, otherKey);
  return model::cloud_day::textOf(value).value_or("");
}

// The video names of an alarm-file answer, once each, in order.
std::vector<std::string> videoNames(const Json& data) {
  std::vector<std::string> names;
  for (const auto& item : data) {
    if (!item.is_object()) continue;
    const std::string name = textOr(item, "file_name", "fileName");
    if (name.empty() || textOr(item, "file_Type", "fileType") != "video") continue;
    // Searching the list itself keeps the answer's order: a, b, a gives a, b.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

void logFallback(const std::string& text) { KQLog::file(text, kFallbackLogTag); }

// Fills the entry's cloud address and key when it has no key yet.
QCoro::Task<void> ensureCloudAccess(std::shared_ptr<model::DeviceInfo> entry, std::shared_ptr<platform::UserInfo> user,
                                    std::string deviceId) {
  // The key alone decides whether to ask, so the caller still checks both address and key
  // afterwards.
  if (entry->cloudLicenseKey) co_return;
  const auto answer = co_await cloud_api::AppWebApi::getInstance()->requestlicensekey(user->id, user->authKey, deviceId, nullptr);
  // On a failed answer the entry stays as it was, and the next call asks again.
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return;
  entry->cloudUrl = model::cloud_day::textOf(model::cloud_day::member(answer.data, "url"));
  entry->cloudLicenseKey = model::cloud_day::textOf(model::cloud_day::member(answer.data, "licenseKey"));
}

// The message's day, the day before and the day after.
std::vector<QDateTime> searchDays(const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  // The search stops at its first hit, so the message's own day must come first; the neighbours
  // serve recordings indexed across midnight.
  return {local, local.addDays(-1), local.addDays(1)};
}

std::vector<std::string> oneKey(const std::string& key) { return std::vector<std::string>(1, key); }

int64_t secondOfDay(const QDateTime& moment) {
  const QTime time = moment.time();
  // 01:02:03 gives 3600 + 120 + 3 = 3723.
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

}  // namespace

std::string messageIdValue(const std::optional<std::string>& id) {
  if (!id) return {};
  std::string text = trimmed(*id);
  std::string lower = text;
  // tolower is undefined for negative values, which bytes of non-ASCII text can be as plain char;
  // hence the unsigned parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The lowered copy serves only this comparison; the id keeps its letter case: " AbC " gives
  // "AbC", " Null " gives nothing.
  return lower == "null" ? std::string{} : text;
}

std::vector<std::string> messageIds(const model::MessageModel& message, bool fileIdFirst) {
  const std::string d009 = messageIdValue(message.data ? message.data->d009Id() : std::nullopt);
  const std::string fileId = messageIdValue(message.data ? message.data->fileid() : std::nullopt);
  const auto& ai = message.aIResult.value();
  const std::string aiId = messageIdValue(ai ? ai->fileId : std::nullopt);
  std::vector<std::string> ids;
  // Ids are compared after trimming: "A", " A " and "null" leave the single id "A", and so one
  // request.
  for (const std::string& id : fileIdFirst ? std::vector{fileId, d009, aiId} : std::vector{d009, fileId, aiId})
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return ids;
}

QCoro::Task<std::vector<std::string>> requestMessagePushFileUrls(std::shared_ptr<model::MessageModel> message) {
  const auto user = model::video_index::signedInUser();
  if (!user || !message) co_return std::vector<std::string>{};
  const auto api = cloud_api::AppWebApi::getInstance();
  // The d009 id is asked first here, while the index search below puts the file id first.
  for (const std::string& id : messageIds(*message, false)) {
    const auto answer = co_await api->requestCouldUrl(user->id, user->authKey, id, false);
    if (answer.statusCode != 200 || !answer.data.is_array()) {
      logFallback("消息云回放直取视频失败: " + message->deviceId + " id:" + id + " code:" +
                  std::to_string(answer.statusCode));
      continue;
    }
    // The first id with a video name ends the loop. A good answer without videos leads on to the
    // next id and is not logged.
    if (auto names = videoNames(answer.data); !names.empty()) co_return names;
  }
  co_return std::vector<std::string>{};
}

QCoro::Task<std::vector<std::string>> requestMessageCloudSegmentUrlsAroundDate(
    std::shared_ptr<model::MessageModel> message) {
  if (!message) co_return std::vector<std::string>{};
  const auto entry = model::video_index::deviceEntry(message->deviceId);
  const auto user = model::video_index::signedInUser();
  if (!entry || !user) co_return std::vector<std::string>{};
  // This must finish before the check below: it fills the same shared entry that the check reads.
  co_await ensureCloudAccess(entry, user, message->deviceId);
  if (!entry->cloudUrl || !entry->cloudLicenseKey) co_return std::vector<std::string>{};
  const auto ids = messageIds(*message, true);
  const int64_t second = secondOfDay(message->dateTime);
  for (const QDateTime& day : searchDays(message->dateTime)) {
    // A fresh list for each day keeps one day's groups from being matched again on the next. The
    // call's own result is dropped; only what landed in the list counts.
    auto groups = std::make_shared<model::MessageManager::Groups>();
    (void)co_await model::MessageManager::getInstance().requestCloudMessage(day,
                                                                            entry, nullptr, groups);
    nlohmann::ordered_json index = nlohmann::ordered_json::array();
    for (const auto& group : *groups) index.push_back(nlohmann::ordered_json(group));
    const auto key = findMessageCloudVideoKey(ids, index, second);
    // A day without a matching segment costs no file query.
    if (!key || key->empty()) continue;
    const auto answer = co_await cloud_api::AppWebApi::getInstance()->requestCloudVideo(
        *entry->cloudUrl, *entry->cloudLicenseKey, oneKey(*key), message->deviceId, nullptr);
    // The test for an empty array guards front() below, which is undefined on one.
    if (answer.statusCode != 200 || !answer.data.is_array() || answer.data.empty()) continue;
    const auto& first = answer.data.front();
    // Only the first item is read, and "url" is passed twice because this answer has a single
    // spelling of it.
    const std::string url = first.is_object() ? textOr(first, "url", "url") : std::string{};
    if (!url.empty()) co_return std::vector<std::string>{url};
  }
  co_return std::vector<std::string>{};
}

QCoro::Task<std::vector<std::string>> requestMessageVideoUrlsFallback(std::shared_ptr<model::MessageModel> message) {
  if (!message) co_return std::vector<std::string>{};
  auto direct = co_await requestMessagePushFileUrls(message);
  if (!direct.empty()) {
    logFallback("消息云回放直取视频命中: " + message->deviceId + " key:" + message->key +
                " count:" + std::to_string(direct.size()));
    co_return direct;
  }
  const std::string fileId = messageIdValue(message->data ? message->data->fileid() : std::nullopt);
  // Only the file id counts here: a message with just a d009 or AI id and no time after the epoch
  // is not searched. It returns without a log line.
  if (fileId.empty() && message->dateTime.toMSecsSinceEpoch() < 1) co_return std::vector<std::string>{};
  auto found = co_await requestMessageCloudSegmentUrlsAroundDate(message);
  if (!found.empty()) {
    logFallback("消息云回放分片兜底命中: " + message->deviceId + " key:" + message->key +
                " count:" + std::to_string(found.size()));
  } else {
    // The ids and the time are logged only on a miss, to show what the search had to go on.
    logFallback("消息云回放兜底仍未取到视频: " + message->deviceId + " key:" + message->key + " d009:" +
                messageIdValue(message->data ? message->data->d009Id() : std::nullopt) + " fileid:" + fileId +
                " time:" + message->dateTime.toString(Qt::ISODateWithMs).toStdString());
  }
  co_return found;
}

}  // namespace pages::cloud_play
