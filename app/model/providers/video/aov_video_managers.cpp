/*
 * Reads AOV recordings from the cloud for two singleton managers, one producing
 * CloudVideoGroupModel groups and the other MessageModel messages. Both go through the same free
 * coroutines, which look up the signed-in user, call AppWebApi, log the answer and parse it with
 * cloud_day. A day request tries the manager's cache first, then fetches, builds models, puts them
 * at the front of the caller's list and stores that list under the day key. Video URLs are
 * requested separately, using the times, cycle and record key the models carry. Messages are also
 * merged across camera channels.
 */
#include "model/providers/video/aov_video_managers.h"

#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "logging/kq_log.h"
#include "model/providers/video/recording_payload.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_info.h"

namespace model {

namespace aov_video_managers {

// Formats in the local time zone. The input has whole seconds, so the text always ends in ".000";
// 0 on a machine set to UTC gives "1970-01-01 00:00:00.000". The message timeline uses this text
// as its recordName, so the format is more than a log detail.
std::string localText(int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
}

// The shared summary of both managers.
QCoro::Task<bool> aovSummary(std::shared_ptr<DeviceInfo> device, std::shared_ptr<DateList> days,
                             std::shared_ptr<DateList> countedDays, std::string logText) {
  const auto user = video_index::signedInUser();
  if (!user || !device || !days || !countedDays) co_return false;
  const std::string did = device->id();
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer =
      co_await api->requestAovCloudSummary(api->baseUrl(), did, user->id, user->authKey);
  KQLog::file(" id:" + did + logText + video_index::answerForLog(answer), "API");
  if (answer.statusCode != 200) co_return false;
  const auto summary = cloud_day::readSummaryList(answer.data);
  // False stands alike for missing input, a status other than 200, an unreadable summary and a
  // refusal by the summary rule; only the log tells the request results apart.
  if (!summary.ok() || !video_index::applySummaryRule(*summary.value, *days, *countedDays)) co_return false;
  co_return true;
}

// The day's AOV items, read and window-filtered (newest first, as they are inserted at
// the front); none when the request failed, the answer did not read or was empty.
// Throws CloudUnanswered when the cloud did not answer.
QCoro::Task<std::optional<std::vector<cloud_day::AovItem>>> aovDay(
    QDateTime day, std::shared_ptr<DeviceInfo> device, std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
    int cycle, QDateTime visibleStart, std::string logText) {
  const auto user = video_index::signedInUser();
  const auto window = video_index::dayWindow(day);
  // Ends without a request when visibleAfterDay holds for the day. The device is dereferenced
  // below without a check, so callers must pass a non-null one.
  if (!user || video_index::visibleAfterDay(visibleStart, window)) co_return std::nullopt;
  const std::string did = device->id();
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestAovCloudOneDay(
      api->baseUrl(), did, user->id, user->authKey, window.start.toSecsSinceEpoch(), window.end.toSecsSinceEpoch(),
      cycle, cancelToken, video_index::isToday(day));
  KQLog::file(" id:" + did + logText + video_index::answerForLog(answer), "API");
  // Thrown rather than returned as none, so that it passes through the awaiting day requests to
  // their caller. Their output list and cache are not touched in that case.
  if (answer.statusCode == cloud_api::kNoAnswerStatus)
    throw CloudUnanswered("the cloud did not answer the AOV day " + day.date().toString(Qt::ISODate).toStdString() +
                          " of " + did);
  if (answer.statusCode != 200) co_return std::nullopt;
  auto read = cloud_day::readAovDay(answer.data);
  if (!read.ok()) {
    KQLog::file(" id:" + did + " AOV day unreadable: " + read.errorMessage, "API");
    co_return std::nullopt;
  }
  if (read.value->empty()) co_return std::nullopt;
  // The start limit matters only on the day visibleStart falls in. With a visible start of
  // 10:00:00, an item starting at 09:59:59 is dropped even if it runs past ten, and one starting
  // at 10:00:00 stays.
  const bool visibleDay = day.date() == visibleStart.date();
  const int64_t visibleSec = visibleStart.toSecsSinceEpoch();
  std::vector<cloud_day::AovItem> items;
  for (auto& item : *read.value)
    if (!visibleDay || item.start >= visibleSec) items.insert(items.begin(), std::move(item));
  // This list can be empty when the filter dropped every item. It is still a value, so the day
  // request succeeds and is cached, whereas an empty answer gave none above and makes it fail.
  co_return items;
}

QCoro::Task<std::vector<cloud_day::AovFile>> aovFiles(std::string deviceId, int64_t start, int64_t end, int cycle,
                                                      std::string logText) {
  const auto user = video_index::signedInUser();
  if (!user) co_return std::vector<cloud_day::AovFile>();
  const auto api = cloud_api::AppWebApi::getInstance();
  // The range is widened at both ends, so files of adjacent recordings can come back too. Callers
  // therefore have to pick theirs by record key and not by position.
  const cloud_api::HttpAnswer answer = co_await api->requestAovCloudVideoUrl(
      api->baseUrl(), deviceId, user->id, user->authKey, start - kAovUrlLeadSeconds, end + kAovUrlTailSeconds, cycle);
  KQLog::file(" id:" + deviceId + logText + video_index::answerForLog(answer), "API");
  co_return cloud_day::readAovFiles(answer.data);
}

}  // namespace aov_video_managers

using namespace aov_video_managers;

CloudAovVideoManager& CloudAovVideoManager::getInstance() {
  // Built on the first call and shared by all callers, and so is its cache.
  static CloudAovVideoManager manager;
  return manager;
}

QCoro::Task<bool> CloudAovVideoManager::requestCloudAovSummery(std::shared_ptr<DeviceInfo> device,
                                                               std::shared_ptr<DateList> days,
                                                               std::shared_ptr<DateList> countedDays) {
  co_return co_await aovSummary(device, days, countedDays, " cloudAov获取云储存摘要 result");
}

QCoro::Task<bool> CloudAovVideoManager::requestCloudAovVideoOneDay(
    QDateTime day, std::shared_ptr<DeviceInfo> device, std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
    std::shared_ptr<Groups> output, int cycle) {
  const auto user = video_index::signedInUser();
  if (!user || !device || !output) co_return false;
  const QDateTime visibleStart = device->time();
  // The visible start is part of the key, so a changed start misses the entry stored for the old
  // one.
  const std::string key = video_index::dayKey(std::to_string(user->id), day, device->id(),
                                              std::to_string(visibleStart.toMSecsSinceEpoch()));
  if (cache_.serve(key, day, *output)) co_return true;
  const auto items = co_await aovDay(day, device, cancelToken, cycle, visibleStart, " cloudAov获取云储存时间轴 result");
  if (!items) co_return false;
  // Collected apart from the output, so the caller's list stays unchanged until the whole day has
  // been read.
  Groups groups;
  for (const auto& item : *items) {
    auto group = std::make_shared<CloudVideoGroupModel>(device->id(), item.data);
    group->cameraName.set(device->name());
    group->duration.set(item.duration);
    group->startTime.set(item.start);
    group->endTime.set(item.end);
    // The record key and cycle are kept for the later URL request, which sends the cycle and
    // matches files by the key.
    group->recordNameKey = item.key;
    group->cycle = cycle;
    group->isAovFile = true;
    group->start = std::to_string(item.start);
    group->end = std::to_string(item.end);
    group->videoType = item.videoType;
    KQLog::file(" id:" + device->id() + " D020云储存时间轴startTime:" + localText(item.start) +
                    ", endTime: " + localText(item.end) + ", duration: " + std::to_string(item.duration),
                "API");
    groups.push_back(std::move(group));
  }
  // Inserted as one block to keep its order: new groups [C, B] before an existing [A] give [C, B,
  // A].
  output->insert(output->begin(), groups.begin(), groups.end());
  cache_.store(key, output);
  co_return true;
}

// Returns the URLs of all files that carry the group's key, and fills in the neighbours from the
// same answer. Without a group or a signed-in user the list is empty and no request is made.
QCoro::Task<TextList> CloudAovVideoManager::requestCloudAovVideoVideoUrls(std::shared_ptr<CloudVideoGroupModel> group,
                                                                          std::optional<Groups> neighbours) {
  TextList urls;
  if (!group || !video_index::signedInUser()) co_return urls;
  const auto files = co_await aovFiles(group->deviceId, group->startTime(), group->endTime(),
                                       static_cast<int>(group->cycle.value_or(0)), " cloudAov获取云储存视频url result");
  for (const auto& file : files) {
    if (group->recordNameKey == file.key) urls.push_back(file.url);
    // The neighbours are shared objects, so the caller's groups are updated. Each match replaces
    // the list with a single URL, so the last matching file wins.
    if (neighbours)
      for (const auto& other : *neighbours)
        if (other && other->recordNameKey == file.key) other->videoUrls.set(TextList{file.url});
  }
  co_return urls;
}

AovVideoManager& AovVideoManager::getInstance() {
  static AovVideoManager manager;
  return manager;
}

QCoro::Task<bool> AovVideoManager::requestAovSummery(std::shared_ptr<DeviceInfo> device, std::shared_ptr<DateList> days,
                                                     std::shared_ptr<DateList> countedDays) {
  co_return co_await aovSummary(device, days, countedDays, " aov获取云储存摘要 result");
}

// Folds the recordings of channels 1 to 3 into the channel 0 message with the same start time, by
// copying their record keys into its sub keys. With channel 0 starting at 100 and 200 and channel
// 1 at 100, two messages remain, and only the first receives a recordSubNameKey.
void mergeAovChannels(std::vector<std::shared_ptr<MessageModel>>& messages) {
  std::array<std::vector<std::shared_ptr<MessageModel>>, 4> channels;
  for (const auto& message : messages) {
    // A timeline without a channel counts as channel 0. The size and range test keeps the array
    // index within 0 to 3.
    const std::string channel = message->aovTimeLineModel ? message->aovTimeLineModel->channel.value_or("0") : "0";
    if (channel.size() == 1 && channel[0] >= '0' && channel[0] <= '3') channels[channel[0] - '0'].push_back(message);
  }
  // Channels join only in an unbroken run from 0: with 0, 1 and 3 filled but 2 empty, merged stays
  // 1. At 0 the function returns before the list is cleared, leaving it as it was.
  size_t merged = 0;  // channels 1..merged take part
  if (!channels[0].empty() && !channels[1].empty()) merged = 1;
  if (merged == 1 && !channels[2].empty()) merged = 2;
  if (merged == 2 && !channels[3].empty()) merged = 3;
  if (merged == 0) return;
  // Indexed by channel number; slot 0 is null and is never used, because the loop below starts at
  // 1.
  std::optional<std::string> ChannelTimes::*const subKeys[] = {nullptr, &ChannelTimes::recordSubNameKey,
                                                               &ChannelTimes::recordSub2NameKey,
                                                               &ChannelTimes::recordSub3NameKey};
  // The buckets hold shared pointers, so the messages survive this. From here the list is rebuilt
  // from channel 0 alone, in its former order.
  messages.clear();
  for (const auto& main : channels[0]) {
    for (size_t c = 1; c <= merged; ++c) {
      const auto partner = std::find_if(channels[c].begin(), channels[c].end(), [&main](const auto& other) {
        return other->aovTimeLineModel->startTime == main->aovTimeLineModel->startTime;
      });
      if (partner != channels[c].end())
        main->aovTimeLineModel.get()->*subKeys[c] = (*partner)->aovTimeLineModel->recordNameKey;
    }
    messages.push_back(main);
  }
}

// Follows the same path as the group manager's day request, but the visible start comes from the
// caller and not from the device.
QCoro::Task<bool> AovVideoManager::requestAovVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                                         std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                                         std::shared_ptr<Messages> output, int cycle,
                                                         QDateTime visibleStart) {
  const auto user = video_index::signedInUser();
  if (!user || !device || !output) co_return false;
  const std::string key = video_index::dayKey(std::to_string(user->id), day, device->id(),
                                              std::to_string(visibleStart.toMSecsSinceEpoch()));
  if (cache_.serve(key, day, *output)) co_return true;
  const auto items = co_await aovDay(day, device, cancelToken, cycle, visibleStart, " aov获取云储存时间轴 result");
  if (!items) co_return false;
  Messages messages;
  for (const auto& item : *items) {
    auto message = std::make_shared<MessageModel>(
        std::string(), QDateTime::fromSecsSinceEpoch(item.start), MessageType(2), device->id(), true, true,
        std::make_shared<RecordingPayload>(item.data), std::string("13"), std::string(), std::string());
    message->deviceName = device->name();
    auto timeline = std::make_shared<AovTimeLineModel>();
    timeline->recordName = localText(item.start);
    timeline->recordTime = item.start;
    timeline->recordAlarm = 13;
    timeline->startTime = item.start;
    timeline->endTime = item.end;
    timeline->recordDuration = item.duration;
    timeline->frameInterval = item.frameInterval;
    timeline->recordNameKey = item.key;
    timeline->cycle = cycle;
    timeline->channel = item.channel;
    message->aovTimeLineModel = std::move(timeline);
    message->isAovFile = true;
    messages.push_back(std::move(message));
  }
  output->insert(output->begin(), messages.begin(), messages.end());
  // Runs over the whole list, including days loaded earlier, whose merged messages keep the sub
  // keys they have. It comes before the store so that the cache receives the merged list.
  mergeAovChannels(*output);
  cache_.store(key, output);
  co_return true;
}

// Maps channel numbers as text to URLs. A channel without a matching file has no entry, so callers
// must look keys up and not assume all four.
QCoro::Task<std::map<std::string, std::string>> AovVideoManager::requestAovVideoVideoUrls(
    std::shared_ptr<MessageModel> message, std::optional<Messages> neighbours) {
  std::map<std::string, std::string> urls;
  if (!message || !message->aovTimeLineModel || !video_index::signedInUser()) co_return urls;
  // A copy, so changes to the shared message during the await do not affect the matching.
  const AovTimeLineModel timeline = *message->aovTimeLineModel;
  const auto files = co_await aovFiles(message->deviceId, timeline.startTime, timeline.endTime,
                                       static_cast<int>(timeline.cycle.value_or(0)), " aov获取云储存视频url result");
  // The position in this table is the channel number, and the lists table below must keep the same
  // order because one index c is used for both.
  const std::pair<std::optional<std::string> ChannelTimes::*, std::string> keys[] = {
      {&ChannelTimes::recordNameKey, "0"},
      {&ChannelTimes::recordSubNameKey, "1"},
      {&ChannelTimes::recordSub2NameKey, "2"},
      {&ChannelTimes::recordSub3NameKey, "3"}};
  for (const auto& file : files) {
    // A file whose key equals recordSub2NameKey lands in urls["2"]. A sub key left unset by the
    // merge matches no file that has a key.
    for (const auto& [key, channel] : keys)
      if (timeline.*key == file.key) urls[channel] = file.url;
    if (!neighbours) continue;
    for (const auto& other : *neighbours) {
      if (!other || !other->aovTimeLineModel) continue;
      const AovTimeLineModel& theirs = *other->aovTimeLineModel;
      core::Rx<std::optional<TextList>>* lists[] = {&other->videoUrls, &other->subVideoUrls, &other->sub2VideoUrls,
                                                     &other->sub3VideoUrls};
      for (size_t c = 0; c < 4; ++c)
        if (theirs.*keys[c].first == file.key) lists[c]->set(TextList{file.url});
    }
  }
  co_return urls;
}

}  // namespace model
