/*
 * Finds the playable addresses of a message's video. requestMessageVideo queues a lookup and keeps
 * its future in _cancelMap under the message key; getMessageVideo waits for that future and then
 * removes it. The queued work reaches _getVideo, which picks a source by what the message carries
 * and calls the _request method for it. State is shared through objects: the device entry keeps
 * cloudUrl and cloudLicenseKey, the message detail keeps a fetched address, and the message shows
 * errors and cloudState. Other coroutines can change these during an await, which is why several
 * conditions are tested again afterwards.
 */
#include "model/providers/video/message_video_provider.h"

#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "model/providers/messages/message_detail.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/video/unite_video_manager.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_info.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace message_video_provider {

// The D004 groups as the message store keeps them.
using PlainJson = nlohmann::json;

int64_t nowSeconds() { return core::Clock::instance().now().toSecsSinceEpoch(); }

// Falls back on the entry's own time both without a signed-in user and when the history has no
// start for this user and device.
QDateTime visibleStartOf(const DeviceInfo& entry) {
  const auto user = video_index::signedInUser();
  if (!user) return entry.time();
  stores::DeviceRebindHistoryManager history;
  return history.getHistoryVisibleStart(entry.id(), entry.doubleCheck, std::to_string(user->id))
      .value_or(entry.time());
}

// Accepts the result of member() unchecked: a null pointer gives none, just as an unreadable
// number does.
std::optional<int64_t> plainInteger(const PlainJson* value) {
  return value ? core::json::toInt(*value) : std::nullopt;
}

// The D004 segment key of a message: by its file id in "eventMark", else the segment
// holding its second of the day, else the next one.
std::optional<std::string> segmentKey(const std::vector<PlainJson>& groups, const std::string& fileId, int64_t second) {
  std::optional<std::string> key;
  // Lists the segments of all groups in order for the two time searches below. It points into
  // groups, which must not change meanwhile.
  std::vector<const PlainJson*> flat;
  for (const PlainJson& group : groups) {
    const PlainJson* original = core::json::member(group, "original");
    if (!original || !original->is_array()) continue;
    // Counts per group: the first marked segment of a group decides, and a later group's marked
    // segment replaces the key of an earlier one.
    bool found = false;
    for (const PlainJson& segment : *original) {
      // Added before the found test, so that the list is complete when the marked segment has no
      // readable key and the search goes on by time.
      flat.push_back(&segment);
      if (found) continue;
      const PlainJson* mark = core::json::member(segment, "eventMark");
      const auto markText = mark ? core::json::toString(*mark) : std::nullopt;
      if (markText && !fileId.empty() && markText->find(fileId) != std::string::npos) {
        if (const PlainJson* k = core::json::member(segment, "key")) key = core::json::toString(*k);
        found = true;
      }
    }
  }
  if (key) return key;
  const auto keyOf = [](const PlainJson* segment) -> std::optional<std::string> {
    const PlainJson* k = core::json::member(*segment, "key");
    return k ? core::json::toString(*k) : std::nullopt;
  };
  // Both ends count. A message at 01:00:07 is second 3607 and falls in a segment from 3605 to
  // 3610. The first segment that fits decides, even if it has no key.
  for (const PlainJson* segment : flat) {
    const auto start = plainInteger(core::json::member(*segment, "start_index"));
    const auto end = plainInteger(core::json::member(*segment, "end_index"));
    if (start && end && *start <= second && second <= *end) return keyOf(segment);
  }
  // For second 3600 the segment starting at 3605 is taken here; second 3611 would need a later
  // one. List order decides, so the nearest later segment comes out when the groups are in order
  // of time.
  for (const PlainJson* segment : flat) {
    const auto start = plainInteger(core::json::member(*segment, "start_index"));
    if (start && *start >= second) return keyOf(segment);
  }
  return std::nullopt;
}

}  // namespace message_video_provider

using namespace message_video_provider;

std::optional<std::string> cloudMessageSegmentKey(const std::vector<nlohmann::json>& groups, const std::string& fileId,
                                                  int64_t second) {
  return segmentKey(groups, fileId, second);
}

// A null message is queued too and ends with none in _getSyncVideo. Otherwise the future replaces
// that of an earlier request for the same key. The queued job uses this provider, which therefore
// has to outlive it.
CancelFuture<MessageVideoProvider::Result> MessageVideoProvider::requestMessageVideo(
    std::shared_ptr<MessageModel> message) {
  auto future = _queue.add(
      [this](std::shared_ptr<Event> event, std::shared_ptr<MessageModel> args) { return _getSyncVideo(event, args); },
      message);
  if (message) _cancelMap[message->key] = future;
  return future;
}

std::optional<CancelFuture<MessageVideoProvider::Result>> MessageVideoProvider::pendingLookup(
    const std::string& messageKey) const {
  const auto found = _cancelMap.find(messageKey);
  if (found == _cancelMap.end()) return std::nullopt;
  return found->second;
}

QCoro::Task<std::optional<TextList>> MessageVideoProvider::getMessageVideo(std::shared_ptr<MessageModel> message) {
  if (!message) co_return std::nullopt;
  const std::string key = message->key;
  const CancelFuture<Result> future = requestMessageVideo(message);
  Result result = co_await future;
  // A second request for the same message may have replaced the entry during the await, and its
  // future must stay for pendingLookup. If A is stored and then B, the end of A leaves the entry
  // alone and the end of B removes it.
  const auto found = _cancelMap.find(key);
  if (found != _cancelMap.end() && found->second.sameAs(future)) _cancelMap.erase(found);
  co_return result;
}

QCoro::Task<MessageVideoProvider::Result> MessageVideoProvider::_getSyncVideo(std::shared_ptr<Event> event,
                                                                              std::shared_ptr<MessageModel> message) {
  // The completer is tested here, before any work, and again near the end of _getVideo, since much
  // can happen while answers are awaited.
  if (!checkCompleter(event->completer.get()) || !message) co_return std::nullopt;
  co_return co_await _getVideo(message, event);
}

// A unite file tries the unite day first and goes on to the detail if that gives no address. The
// detail then leads to exactly one way: d009Id before fileid before start and end time. If that
// way brings nothing, the next one is not tried.
QCoro::Task<MessageVideoProvider::Result> MessageVideoProvider::_getVideo(std::shared_ptr<MessageModel> message,
                                                                          std::shared_ptr<Event> event) {
  const auto entry = video_index::deviceEntry(message->deviceId);
  std::optional<QDateTime> visibleStart;
  if (entry) {
    visibleStart = visibleStartOf(*entry);
    // An empty list, returned without setting videoError: a message from before the visible start
    // does not count as failed.
    if (message->dateTime < *visibleStart) co_return TextList();
  }
  if (message->isUniteFile) {
    auto unite = co_await _requestUniteCloudVideo(message, visibleStart.value_or(QDateTime()));
    if (unite && !unite->empty()) co_return unite;
  }

  TextList urls;
  const auto detail = std::dynamic_pointer_cast<const MessageDetail>(message->data);
  if (detail) {
    const auto d009Id = detail->d009Id();
    const auto fileId = detail->fileid();
    if (d009Id && !d009Id->empty()) {
      urls = co_await _requestMessageVideo(message, event->cancelToken);
    } else if (fileId && !fileId->empty()) {
      // The detail is the message's own record; the kept address lives on it.
      auto kept = std::const_pointer_cast<MessageDetail>(detail);
      // Whole hours are compared: 7199 s give 1 and keep the address, 7200 s give 2 and drop it.
      const QDateTime now = core::Clock::instance().now();
      // Kept for more than one whole hour: forgotten from two whole hours on.
      if (kept->cloudVideoTime && kept->cloudVideoTime->secsTo(now) / 3600 > 1) kept->cloudVideoUrl.reset();
      // A failed request leaves cloudVideoUrl unset, so the next lookup asks again.
      if (!kept->cloudVideoUrl) {
        auto fetched = co_await _requestCloudVideo(message, event->cancelToken);
        if (fetched) kept->cloudVideoUrl = fetched;
      }
      if (kept->cloudVideoUrl) {
        kept->cloudVideoTime = core::Clock::instance().now();
        urls.push_back(*kept->cloudVideoUrl);
      }
    } else if (detail->startTime && detail->endTime) {
      // Leaves before the marking at the end, so without a signed-in user videoError and
      // videoProgress stay as they were.
      if (!video_index::signedInUser()) co_return std::nullopt;
      if (stores::DeviceManager::getInstance().getSupportBK(message->deviceId).value_or(false)) {
        auto address = co_await _requestBatteryVideo(message, detail);
        if (address) urls.push_back(*address);
      } else {
        auto unite = co_await UniteVideoManager::getInstance().requestUniteVideoMessageUrls(message);
        if (unite) urls = *unite;
      }
    }
  }
  // Stands before the marking below, so that a lookup whose completer no longer passes does not
  // show the message as failed.
  if (!checkCompleter(event->completer.get())) co_return std::nullopt;
  if (!urls.empty()) co_return urls;
  message->videoError.set(true);
  message->videoProgress.set(1.0);
  co_return std::nullopt;
}

// Starts from the default address, provider and bucket, replaces each one separately with what the
// storage settings of this user and device give, and asks for the address of the detail's time
// span.
QCoro::Task<std::optional<std::string>> MessageVideoProvider::_requestBatteryVideo(
    std::shared_ptr<MessageModel> message, std::shared_ptr<const MessageDetail> detail) {
  const auto user = video_index::signedInUser();
  if (!user) co_return std::nullopt;
  const auto api = cloud_api::AppWebApi::getInstance();
  std::string url = api->cloudSiteUrl() + "/UCS/video/getURL";
  std::string provider = videoIndexSettings().provider;
  std::string bucket = videoIndexSettings().bucket;
  const cloud_day::Json storage = video_index::cloudStorageOf(std::to_string(user->id), message->deviceId);
  if (storage.is_object()) {
    const cloud_day::Json* apis = cloud_day::member(storage, "apis");
    // A refused override is logged and the default address stays in use; the request is still
    // sent.
    if (const cloud_day::Json* video = apis ? cloud_day::member(*apis, "video") : nullptr) {
      if (const auto accepted = video_index::acceptedAddress(video))
        url = *accepted;
      else
        KQLog::file("id:" + message->deviceId + " BK video address override refused (not https)", "API");
    }
    if (const cloud_day::Json* given = cloud_day::member(storage, "provider"); given && given->is_string())
      provider = given->get<std::string>();
    if (const cloud_day::Json* given = cloud_day::member(storage, "bucket"); given && given->is_string())
      bucket = given->get<std::string>();
  }
  // Without a readable start and end no request is sent; an absent or unreadable channel becomes
  // 0.
  const auto begin = cloud_day::integerText(detail->startTime.value_or(""));
  const auto end = cloud_day::integerText(detail->endTime.value_or(""));
  const auto channel = cloud_day::integerText(detail->channel.value_or("0"));
  if (!begin || !end) co_return std::nullopt;
  const cloud_api::HttpAnswer answer =
      co_await api->requestBKMessageVideoUrl(url, detail->userId.value_or(""), static_cast<int>(channel.value_or(0)),
                                             message->deviceId, *begin, *end, provider, bucket);
  KQLog::file("BK statusCode: " + std::to_string(answer.statusCode) + ", data:" + video_index::answerForLog(answer),
              "API");
  // Success has to be told twice, by the HTTP status and by the code in the body.
  if (answer.statusCode != 200 || video_index::codeOf(answer.data) != 200) co_return std::nullopt;
  const cloud_day::Json* data = cloud_day::member(answer.data, "data");
  const cloud_day::Json* address = data ? cloud_day::member(*data, "url") : nullptr;
  if (!address || !address->is_string()) co_return std::nullopt;
  co_return address->get<std::string>();
}

// Asks by the detail's d009Id. An empty list stands alike for a missing device, user or detail, a
// failed request and an answer without videos; _getVideo turns it into videoError.
QCoro::Task<TextList> MessageVideoProvider::_requestMessageVideo(
    std::shared_ptr<MessageModel> message, std::shared_ptr<cloud_api::http::CancelToken> cancelToken) {
  TextList files;
  const auto entry = video_index::deviceEntry(message->deviceId);
  const auto user = video_index::signedInUser();
  const auto detail = std::dynamic_pointer_cast<const MessageDetail>(message->data);
  if (!entry || !user || !detail) co_return files;
  const std::string d009Id = detail->d009Id().value_or("");
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestCouldUrl(user->id, user->authKey, d009Id, false, cancelToken);
  // The download flag is saved for a non-empty array before its items are looked at, so also when
  // none of them is a video.
  if (answer.statusCode == 200 && answer.data.is_array() && !answer.data.empty()) {
    (void)MessageManager::getInstance().saveDownloadFlag(message->key);
    for (const cloud_day::Json& item : answer.data) {
      const cloud_day::Json* type = cloud_day::member(item, "file_Type");
      const cloud_day::Json* name = cloud_day::member(item, "file_name");
      if (!type || *type != "video" || !name || !name->is_string()) continue;
      const std::string file = name->get<std::string>();
      // Repeated names are skipped and the order is kept: a, b, a gives a, b.
      if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
  } else if (answer.statusCode == 200) {
    KQLog::file("id:" + message->deviceId + " d009Id 取视频 model.d009Id:" + d009Id + "  此时间段没有文件", "API");
  } else {
    KQLog::file("id:" + message->deviceId + "  d009Id 取视频 d009Id:" + d009Id + "  statusCode:" +
                    std::to_string(answer.statusCode),
                "API");
  }
  co_return files;
}

// Takes four steps, each needing the one before: the device's licence key, the D004 groups for the
// message's date, the key of the fitting segment, and that segment's address. The token is
// dereferenced, so it must not be null.
QCoro::Task<std::optional<std::string>> MessageVideoProvider::_requestCloudVideo(
    std::shared_ptr<MessageModel> message, std::shared_ptr<cloud_api::http::CancelToken> cancelToken) {
  const auto entry = video_index::deviceEntry(message->deviceId);
  const auto user = video_index::signedInUser();
  const auto detail = std::dynamic_pointer_cast<const MessageDetail>(message->data);
  if (!entry || !user || !detail) co_return std::nullopt;
  const auto api = cloud_api::AppWebApi::getInstance();
  // The key lives on the device entry, so once it is there, further lookups for the device skip
  // this request.
  if (!entry->cloudLicenseKey || entry->cloudLicenseKey->empty()) {
    const cloud_api::HttpAnswer answer =
        co_await api->requestlicensekey(user->id, user->authKey, message->deviceId, cancelToken);
    if (answer.statusCode == 200) {
      const cloud_day::Json* url = cloud_day::member(answer.data, "url");
      const cloud_day::Json* key = cloud_day::member(answer.data, "licenseKey");
      // Url and key are taken over separately. An answer with just one of them leaves the other
      // field as it was, and the tests further down catch what is missing.
      if (url && url->is_string()) entry->cloudUrl = url->get<std::string>();
      if (key && key->is_string()) entry->cloudLicenseKey = key->get<std::string>();
      message->cloudState.set(true);
    } else if (answer.statusCode == kRefusedStatus) {
      message->cloudState.set(false);
    }
  }
  // Tested after the await, so a key that has arrived stays on the entry even when this lookup is
  // cancelled.
  if (!entry->cloudLicenseKey || entry->cloudLicenseKey->empty() || cancelToken->isCancelled()) co_return std::nullopt;
  message->cloudState.set(true);
  // requestCloudMessage fills this list. Its own result is ignored, because the search for a
  // segment key shows whether the groups are of use.
  auto groups = std::make_shared<MessageManager::Groups>();
  (void)co_await MessageManager::getInstance().requestCloudMessage(message->dateTime, entry, cancelToken, groups);
  if (cancelToken->isCancelled()) co_return std::nullopt;
  const QTime time = message->dateTime.time();
  // The second of the day, to be compared with start_index and end_index: 01:00:07 gives 3600 + 0
  // + 7 = 3607.
  const int64_t second = time.hour() * 3600 + time.minute() * 60 + time.second();
  const std::string fileId = detail->fileid().value_or("");
  auto key = segmentKey(*groups, fileId, second);
  // When no segment fits, the groups are requested once more; a second miss ends the lookup with
  // none.
  if (!key) {
    (void)co_await MessageManager::getInstance().requestCloudMessage(message->dateTime, entry, cancelToken, groups);
    if (cancelToken->isCancelled()) co_return std::nullopt;
    key = segmentKey(*groups, fileId, second);
  }
  // getCloudLicensekey may have cleared both fields during the awaits, so they are tested again
  // before they are dereferenced.
  if (!key || !entry->cloudUrl || !entry->cloudLicenseKey) co_return std::nullopt;
  TextList keys{*key};
  const cloud_api::HttpAnswer answer = co_await api->requestCloudVideo(*entry->cloudUrl, *entry->cloudLicenseKey,
                                                                       std::move(keys), message->deviceId, cancelToken);
  if (cancelToken->isCancelled() || answer.statusCode != 200 || !answer.data.is_array() || answer.data.empty())
    co_return std::nullopt;
  const cloud_day::Json* url = cloud_day::member(answer.data.front(), "url");
  if (!url || !url->is_string()) co_return std::nullopt;
  co_return url->get<std::string>();
}

// Narrows the message to the one segment that holds its time, then has UniteVideoManager fetch the
// addresses. On a hit the message's aovTimeLineModel and original are replaced; otherwise they
// stay untouched.
QCoro::Task<MessageVideoProvider::Result> MessageVideoProvider::_requestUniteCloudVideo(
    std::shared_ptr<MessageModel> message, QDateTime visibleStart) {
  const auto entry = video_index::deviceEntry(message->deviceId);
  if (!entry) co_return std::nullopt;
  auto day = std::make_shared<UniteVideoManager::Messages>();
  // Named before the await: g++ 12 destroys a conditional's temporary inside a
  // co_await expression twice.
  std::optional<QDateTime> visibleFrom;
  if (visibleStart.isValid()) visibleFrom = visibleStart;
  auto reading = UniteVideoManager::getInstance().requestUniteMessagesOneDay(
      message->dateTime, entry, std::make_shared<cloud_api::http::CancelToken>(), day, std::move(visibleFrom));
  (void)co_await std::move(reading);
  // Moving the time forward lets a segment match that begins up to kUniteLookAheadMs after the
  // message.
  const int64_t t = message->dateTime.toMSecsSinceEpoch() + kUniteLookAheadMs;
  // Both ends count, and times with a missing start or end do not match.
  const auto holds = [t](const ChannelTimes& times) {
    return times.startMilliseconds && times.endMilliseconds && *times.startMilliseconds <= t &&
           t <= *times.endMilliseconds;
  };
  for (const auto& item : *day) {
    if (!item->aovTimeLineModel || !holds(*item->aovTimeLineModel)) continue;
    for (const auto& segment : item->original.value()) {
      if (!holds(*segment)) continue;
      // The message gets its own timeline of that one segment; the day's cached items
      // keep their segments.
      auto timeline = std::make_shared<AovTimeLineModel>(*item->aovTimeLineModel);
      timeline->channelTimes() = segment->channelTimes();
      message->aovTimeLineModel = std::move(timeline);
      // The request below is given only the message, so its original has to hold just this segment
      // before the call.
      std::vector<std::shared_ptr<VideoSegment>> one{segment};
      message->original.assign(std::move(one));
      co_return co_await UniteVideoManager::getInstance().requestUniteVideoMessageUrls(message);
    }
    // Only the first item that spans t is searched. If t falls between its segments, the result is
    // none and later items are not looked at.
    break;
  }
  co_return std::nullopt;
}

// Gives 200 for a kept or new licence, kRefusedStatus for a refusal, 0 when the device or user is
// unknown, and otherwise the status of the request. Address and key are not returned but left on
// the device entry.
QCoro::Task<int64_t> MessageVideoProvider::getCloudLicensekey(std::string deviceId) {
  const auto entry = video_index::deviceEntry(deviceId);
  if (!entry) co_return 0;
  // cloudTimeOutDate is set below to the second of a 200 or refused answer, so this is the time
  // since that answer and not the time left.
  const int64_t age = nowSeconds() - entry->cloudTimeOutDate;
  if (age < kLicenseFreshSeconds && entry->cloudUrl && !entry->cloudUrl->empty()) {
    KQLog::file("id:" + deviceId + " cloudUrl(kept) diftime:" + std::to_string(age) + "  getCloudLicensekey", "API");
    co_return 200;
  }
  // A refusal leaves cloudUrl empty, so the test above fails and this one decides. The absolute
  // value ends the hold when the clock has been set back by more than kRefusalHoldSeconds; a plain
  // negative age would prolong it.
  if (std::llabs(age) < kRefusalHoldSeconds && entry->cloudLicensekeyStatus == kRefusedStatus) {
    KQLog::file("id:" + deviceId + " D004cache 550: diftime:" + std::to_string(age) + "  getCloudLicensekey", "API");
    co_return kRefusedStatus;
  }
  // Cleared before the request, so that a failure leaves no old address behind that could pass for
  // a current one.
  entry->cloudUrl = std::string();
  entry->cloudLicenseKey.reset();
  const auto user = video_index::signedInUser();
  if (!user) co_return 0;
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestlicensekey(user->id, user->authKey, deviceId, nullptr);
  KQLog::file(" id:" + deviceId + " D004/area/show requestlicensekey statusCode" + std::to_string(answer.statusCode) +
                  " getCloudLicensekey",
              "API");
  if (answer.statusCode == 200) {
    const cloud_day::Json* url = cloud_day::member(answer.data, "url");
    const cloud_day::Json* key = cloud_day::member(answer.data, "licenseKey");
    // An answer without a url stores an empty one, which the freshness test at the top does not
    // accept.
    entry->cloudUrl = url && url->is_string() ? url->get<std::string>() : std::string();
    if (key && key->is_string()) entry->cloudLicenseKey = key->get<std::string>();
    entry->cloudTimeOutDate = nowSeconds();
    KQLog::file("id:" + deviceId + " cloudUrl obtained getCloudLicensekey", "API");
    co_return 200;
  }
  // Other failures leave the time and status alone, so they do not hold back the next request.
  if (answer.statusCode == kRefusedStatus) {
    entry->cloudTimeOutDate = nowSeconds();
    entry->cloudLicensekeyStatus = kRefusedStatus;
  }
  co_return answer.statusCode;
}

}  // namespace model
