#include "model/providers/video/video_index_common.h"

#include <QUrl>
#include <algorithm>

#include "core/clock.h"
#include "core/json_util.h"
#include "model/providers/video/unite_video_manager.h"
#include "model/providers/video/cloud_video_manager.h"
#include "model/providers/video/aov_video_managers.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model {

VideoIndexSettings& videoIndexSettings() {
  static VideoIndexSettings settings;
  return settings;
}

namespace video_index {

std::shared_ptr<platform::UserInfo> signedInUser() { return platform::UserManager::getInstance().currentUser(); }

std::shared_ptr<DeviceInfo> deviceEntry(const std::string& deviceId) {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<DeviceInfo>(deviceId);
}

DayWindow dayWindow(const QDateTime& day) {
  const QDate date = day.date();
  return DayWindow{date.startOfDay(), QDateTime(date, QTime(23, 59, 59))};
}

bool visibleAfterDay(const QDateTime& visibleStart, const DayWindow& window) {
  return window.end.secsTo(visibleStart) >= 1;
}

bool isToday(const QDateTime& day) { return day.date() == core::Clock::instance().now().date(); }

std::string dayKey(const std::string& uid, const QDateTime& day, const std::string& deviceId, const std::string& tail) {
  const QDate date = day.date();
  return uid + "-" + std::to_string(date.year()) + "-" + std::to_string(date.month()) + "-" +
         std::to_string(date.day()) + "-" + deviceId + "-" + tail;
}

bool applySummaryRule(const std::vector<cloud_day::SummaryDay>& summary, DateList& days, DateList& countedDays) {
  const QDateTime now = core::Clock::instance().now();
  DateList found, counted;
  for (const auto& day : summary) {
    if (day.count == 0) continue;
    QDate date = QDate::fromString(QString::fromStdString(day.date), Qt::ISODate);
    if (!date.isValid()) date = QDate::fromString(QString::fromStdString(day.date), "yyyyMMdd");
    if (!date.isValid()) return false;
    const QDateTime moment = date.startOfDay();
    if (moment > now) continue;
    found.push_back(moment);
    if (day.count > 0) counted.push_back(moment);
  }
  days.insert(days.end(), found.begin(), found.end());
  countedDays.insert(countedDays.end(), counted.begin(), counted.end());
  return true;
}

void dropDaysBefore(const QDateTime& visibleStart, DateList& days, DateList& countedDays) {
  const QDateTime midnight = visibleStart.date().startOfDay();
  const auto before = [&midnight](const QDateTime& day) { return day < midnight; };
  std::erase_if(days, before);
  std::erase_if(countedDays, before);
}

std::optional<std::string> acceptedAddress(const cloud_day::Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const QUrl url(QString::fromStdString(value->get<std::string>()), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (scheme != "https" && !(videoIndexSettings().allowHttp && scheme == "http")) return std::nullopt;
  return value->get<std::string>();
}

cloud_day::Json cloudStorageOf(const std::string& uid, const std::string& deviceId) {
  const auto text = stores::ConfigManager::getInstance().getCapabilityConfigData(uid);
  if (!text || text->empty() || !core::json::depthWithin(*text, 32)) return nullptr;
  const auto config = core::json::parseOrdered(*text);
  if (!config || !config->is_object()) return nullptr;
  const cloud_day::Json* device = cloud_day::member(*config, deviceId.c_str());
  const cloud_day::Json* storage = device ? cloud_day::member(*device, "cloudStorage") : nullptr;
  return storage && storage->is_object() ? *storage : cloud_day::Json();
}

std::optional<int64_t> codeOf(const cloud_day::Json& body) { return cloud_day::integerOf(cloud_day::member(body, "code")); }

std::string answerForLog(const cloud_api::HttpAnswer& answer) {
  std::string text = std::to_string(answer.statusCode);
  if (const auto code = codeOf(answer.data)) text += " code:" + std::to_string(*code);
  const cloud_day::Json* data = cloud_day::member(answer.data, "data");
  const cloud_day::Json& items = data ? *data : answer.data;
  if (items.is_array() || items.is_object()) text += " items:" + std::to_string(items.size());
  return text;
}

}  // namespace video_index

void clearVideoIndexCaches() {
  UniteVideoManager::getInstance().clearCache();
  CloudVideoManager::getInstance().clearCache();
  CloudAovVideoManager::getInstance().clearCache();
  AovVideoManager::getInstance().clearCache();
}

void VideoIndexHooks::clearMessageSummaries() {
  if (inner_) inner_->clearMessageSummaries();
}
void VideoIndexHooks::cleanMessage(const std::string& deviceId) {
  if (inner_) inner_->cleanMessage(deviceId);
}
void VideoIndexHooks::cleanUser(const std::string& uid) {
  if (inner_) inner_->cleanUser(uid);
  clearVideoIndexCaches();
}
void VideoIndexHooks::cleanTimeOutReadMessage(const std::string& uid) {
  if (inner_) inner_->cleanTimeOutReadMessage(uid);
}

void installVideoIndexHooks() {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  stores::StoreHooks hooks = devices.hooks();
  hooks.messages = std::make_shared<VideoIndexHooks>(hooks.messages);
  devices.setHooks(std::move(hooks));
}

}  // namespace model
