/*
 * Fetches the D004 summary and day answers of a device and turns them into day lists and group
 * models. Both requests need the storage address and access key to be set on the device beforehand
 * and return false without them. A day found in the cache is served from there; otherwise it is
 * requested, read by the cloud_day readers, cut at the moment the device was added, converted and
 * handed to the cache. The single instance owns that cache, so its callers share it.
 */
#include "model/providers/video/cloud_video_manager.h"

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/cloud_video_group_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_info.h"

namespace model {

CloudVideoManager& CloudVideoManager::getInstance() {
  static CloudVideoManager manager;
  return manager;
}

QCoro::Task<bool> CloudVideoManager::requestCloudSummery(std::shared_ptr<DeviceInfo> device,
                                                         std::shared_ptr<DateList> days,
                                                         std::shared_ptr<DateList> countedDays) {
  if (!device || !days || !countedDays || !device->cloudUrl || !device->cloudLicenseKey) co_return false;
  const std::string did = device->id();
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer =
      co_await api->requestCloudSummary(*device->cloudUrl, *device->cloudLicenseKey, did);
  if (answer.statusCode != 200) co_return false;
  KQLog::file(" id:" + did + " D004获取云储存摘要 result" + video_index::answerForLog(answer), "API");
  if (answer.data.is_object()) {
    // An empty summary also starts a device update, which is not awaited: this call goes on with
    // no days to apply.
    if (answer.data.empty()) {
      // The device has not told the cloud its user yet: have it connected and updated.
      if (auto* settings = core::Locator::global().tryFind<IDeviceSettingProvider>())
        core::launch(settings->updateDeviceCloud(did), "updateDeviceCloud");
      else
        KQLog::file(" id:" + did + " D004 summary empty; no device settings provider for the push-user update", "API");
    }
    // An answer with status 200 that is not an object skips this step and returns true with both
    // lists as they were.
    if (!video_index::applySummaryRule(cloud_day::readD004Summary(answer.data), *days, *countedDays)) {
      KQLog::file(" id:" + did + " D004 summary holds a date that does not read", "API");
      co_return false;
    }
  }
  co_return true;
}

QCoro::Task<bool> CloudVideoManager::requestCloudVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                                             std::shared_ptr<Groups> output) {
  const auto user = video_index::signedInUser();
  if (!user || !device || !output || !device->cloudUrl || !device->cloudLicenseKey) co_return false;
  const std::string did = device->id();
  // User, day, device and index name all go into the key, so that accounts and devices do not get
  // each other's days.
  const std::string key = video_index::dayKey(std::to_string(user->id), day, did, "d004");
  if (cache_.serve(key, day, *output)) co_return true;
  const auto api = cloud_api::AppWebApi::getInstance();
  const std::string dayText = day.date().toString("yyyy-MM-dd").toStdString();
  const cloud_api::HttpAnswer answer = co_await api->requestCloudOneDay(
      *device->cloudUrl, *device->cloudLicenseKey, dayText, did, nullptr, video_index::isToday(day));
  KQLog::file(" id:" + did + " D004获取云储存时间轴 result" + video_index::answerForLog(answer), "API");
  // No answer is thrown instead of returned as false, so a caller can tell an unreachable cloud
  // from a day without recordings.
  if (answer.statusCode == cloud_api::kNoAnswerStatus)
    throw CloudUnanswered("the cloud did not answer the day " + dayText + " of " + did);
  if (answer.statusCode != 200) co_return false;
  const auto read = cloud_day::readD004Day(answer.data);
  if (!read.ok()) {
    KQLog::file(" id:" + did + " D004 day unreadable: " + read.errorMessage, "API");
    co_return false;
  }
  // An empty day ends here and is not stored, so the next call asks the cloud again.
  if (read.value->empty()) co_return false;

  // Group and segment times count from local midnight, and this epoch second makes them absolute:
  // with a base of 1000000, a start of 3600 gives the text "1003600".
  const int64_t dayBase = day.date().startOfDay().toSecsSinceEpoch();
  const QDateTime added = device->time();
  const bool visibleDay = day.date() == added.date();
  // For a device added at 10:30:15 this is 10 * 3600 + 30 * 60 + 15 = 37815.
  const int64_t addedSecond = added.time().hour() * 3600 + added.time().minute() * 60 + added.time().second();
  for (const auto& item : *read.value) {
    // On the day the device was added, a group that starts before that second is dropped, even if
    // it ends after it; one that starts exactly then stays.
    if (visibleDay && item.start < addedSecond) continue;
    auto group = std::make_shared<CloudVideoGroupModel>(did, item.data);
    group->cameraName.set(device->name());
    group->startTime.set(item.start);
    group->endTime.set(item.end);
    group->duration.set(item.duration);
    // startTime and endTime keep the offsets within the day, while these texts hold epoch seconds,
    // so the two must not be mixed. The segments below have the same split between start_index and
    // start.
    group->start = std::to_string(dayBase + item.start);
    group->end = std::to_string(dayBase + item.end);
    group->isAovFile = false;
    std::vector<std::shared_ptr<VideoSegment>> segments;
    for (const auto& from : item.original) {
      auto segment = std::make_shared<VideoSegment>();
      segment->segmenKey.set(from.key);
      segment->hour.set(from.hour);
      segment->type.set(from.type);
      segment->eventMark.set(from.eventMark);
      segment->start_index.set(from.startIndex);
      segment->end_index.set(from.endIndex);
      segment->start = dayBase + from.startIndex;
      segment->end = dayBase + from.endIndex;
      segments.push_back(std::move(segment));
    }
    group->original.assign(std::move(segments));
    // Inserting at the front reverses the answer: groups A, B, C end up as C, B, A, ahead of
    // whatever `output` already held.
    output->insert(output->begin(), std::move(group));
  }
  // Comes after the loop so that the list is complete. A day whose groups were all dropped above
  // also gets here and returns true.
  cache_.store(key, output);
  co_return true;
}

}  // namespace model
