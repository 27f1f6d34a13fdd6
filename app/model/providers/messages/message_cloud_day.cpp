// MessageManager::requestCloudMessage: the D004 recording groups of one device and day,
// with the day cache and the re-binding visible start.
#include <QCoroTask>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "logging/kq_log.h"
#include "model/providers/messages/message_manager.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace message_cloud_day {

int secondOfDay(const QDateTime& moment) {
  const QTime time = moment.time();
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// A group without an integer start counts as too early and is dropped. For a visible start at
// 10:00:00 the limit is 36000: a group at 35999 goes, one at 36000 stays.
bool startsBefore(const nlohmann::json& group, int second) {
  if (!group.is_object()) return true;
  const auto start = group.find("start");
  return start == group.end() || !start->is_number_integer() || start->get<int64_t>() < second;
}

}  // namespace message_cloud_day

QCoro::Task<bool> MessageManager::requestCloudMessage(QDateTime moment, std::shared_ptr<DeviceInfo> entry,
                                                      std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                                      std::shared_ptr<Groups> output) {
  const auto user = platform::UserManager::getInstance().currentUser();
  // The groups are appended to output, so whatever the caller has already collected there is kept.
  if (!user || !entry || !output) co_return false;
  const std::string uid = std::to_string(user->id);
  const std::string did = entry->id();
  stores::DeviceRebindHistoryManager history;
  const QDateTime visibleStart = history.getHistoryVisibleStart(did, entry->doubleCheck, uid).value_or(entry->time());
  // If the visible start lies after the end of the requested day, nothing of that day may be shown
  // and no request is made.
  if (visibleStart > QDateTime(moment.date(), QTime(23, 59, 59))) co_return false;

  const QDate day = moment.date();
  // The visible start is part of the key, so a changed start misses the groups that were cached
  // and filtered for the earlier one.
  const std::string key = uid + "-" + std::to_string(day.year()) + "-" + std::to_string(day.month()) + "-" +
                          std::to_string(day.day()) + "-" + did + "-" +
                          std::to_string(visibleStart.toMSecsSinceEpoch());
  if (!todayDate) todayDate = core::Clock::instance().now();
  // Whole minutes are compared, so the cache is used from 31 minutes before todayDate: 1859
  // seconds gives 30 and asks the cloud again, 1860 gives 31. Later moments are fetched each time,
  // as their day may still gain recordings.
  if (moment.secsTo(*todayDate) / 60 > 30) {
    const auto cached = cloudDataMap.find(key);
    if (cached != cloudDataMap.end()) {
      output->insert(output->end(), cached->second.begin(), cached->second.end());
      co_return true;
    }
  }
  // Checked after the cache, so a cached day is still served to a device without an address or
  // key.
  if (!entry->cloudUrl || !entry->cloudLicenseKey) {
    KQLog::file("requestCloudMessage did:" + did + " has no cloud address or access key", "MES");
    co_return false;
  }
  const std::string dayText = day.toString("yyyy-MM-dd").toStdString();
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->requestCloudOneDay(*entry->cloudUrl, *entry->cloudLicenseKey, dayText, did, cancelToken, false);
  const cloud_api::HttpAnswer answer = co_await request;
  // A failed request leaves both output and the cache as they were.
  if (answer.statusCode != 200) co_return false;

  Groups groups;
  if (answer.data.is_array()) groups.assign(answer.data.begin(), answer.data.end());
  // Only the day of the visible start needs trimming; later days lie wholly after it.
  if (day == visibleStart.date()) {
    const int second = message_cloud_day::secondOfDay(visibleStart);
    std::erase_if(groups,
                  [second](const nlohmann::json& group) { return message_cloud_day::startsBefore(group, second); });
  }
  output->insert(output->end(), groups.begin(), groups.end());
  // todayDate only moves forward here, so asking for an older day does not shift the cache limit
  // back.
  if (!todayDate || moment > *todayDate) todayDate = moment;
  // The move empties groups, so it has to follow the copy into output.
  cloudDataMap[key] = std::move(groups);
  co_return true;
}

}  // namespace model
