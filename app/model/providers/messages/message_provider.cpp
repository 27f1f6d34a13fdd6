// MessageProvider: the process-wide lists, loading a day for a caller, the day
// summaries and clearing; FavoritesProvider.
#include "model/providers/messages/message_provider.h"

#include <QTimeZone>
#include <algorithm>
#include <stdexcept>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/messages/message_manager.h"
#include "model/records/user_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace message_provider_summary {

// Turns the cloud's day summaries and message records into a list of days with messages and the
// messages of a time range. getMessagesV2 first refreshes the summaries, then lets requestDetailV2
// fill the shared list, and picks its answer out of that list rather than from what the load
// returned. The summary days live in MessageManager, while the message list, doorbell index and
// hidden keys are function statics shared by provider objects. The cancel token belongs to one
// object; cleanMessage cancels and replaces it.
QDateTime summaryMidnight(const QDateTime& moment) { return QDateTime(moment.date(), QTime(0, 0)); }

// std::unique drops equal neighbours, so the sort has to come first. For example, 3 May, 5 May, 3
// May becomes 5, 3, 3 and then 5, 3.
std::vector<QDateTime> newestFirst(std::vector<QDateTime> days) {
  std::sort(days.begin(), days.end(), [](const QDateTime& a, const QDateTime& b) { return a > b; });
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

}  // namespace message_provider_summary

using namespace message_provider_summary;

MessageProvider::MessageProvider() : _cancelToken(std::make_shared<cloud_api::http::CancelToken>()) {}
MessageProvider::~MessageProvider() = default;

const std::shared_ptr<MessageList>& MessageProvider::dataSource() {
  static const std::shared_ptr<MessageList> list = std::make_shared<MessageList>();
  return list;
}

DoorbellIndex& MessageProvider::doorbells() {
  static DoorbellIndex index;
  return index;
}

QCoro::Task<MessageList> MessageProvider::getMessagesV2(MessageFilters devices, MessageTypeFilters types, int64_t end,
                                                        int64_t start) {
  // The day to load comes from start itself, not from the earlier of the two; min and max serve
  // the range checks below.
  const QDateTime day = QDateTime::fromMSecsSinceEpoch(start);
  const QDateTime earliest = QDateTime::fromMSecsSinceEpoch(std::min(start, end));
  const QDateTime latest = QDateTime::fromMSecsSinceEpoch(std::max(start, end));
  auto dates = _getMessageDatesV2(day);
  (void)co_await dates;
  auto loaded = requestDetailV2(devices, day, dataSource());
  (void)co_await loaded;
  MessageList messages;
  // The whole shared list is scanned, so messages loaded by earlier calls count too if they lie in
  // the range. Nothing is awaited inside the loop, so another task on the UI thread cannot change
  // the list while it is being walked.
  for (const MessagePtr& message : *dataSource()) {
    if (!checkMessageDeviceFilter(devices, *message) || !checkTypeFilter(types, *message) ||
        !checkStartDate(latest, message->dateTime) || !checkEndDate(earliest, message->dateTime) ||
        !message->hasHuamnVideo.value())
      continue;
    if (std::find(_removeDidBecauseAuth.begin(), _removeDidBecauseAuth.end(), message->deviceId) !=
        _removeDidBecauseAuth.end())
      continue;
    messages.push_back(message);
  }
  std::stable_sort(messages.begin(), messages.end(),
                   [](const MessagePtr& a, const MessagePtr& b) { return a->dateTime > b->dateTime; });
  co_return messages;
}

QCoro::Task<bool> MessageProvider::perDeviceSummaryMode() const {
  auto* client = core::tryFind<IClientProvider>();
  if (!client) co_return false;
  auto mask = client->getClientPushMask();
  const std::string pushMask = co_await mask;
  co_return pushMask == "RUVO" || pushMask == "RUVOPRO";
}

// Goes through the current device list rather than the map, so days stored for a device that is no
// longer listed, or is disabled, stay out.
std::vector<QDateTime> MessageProvider::_getVisibleMessageDates() const {
  MessageManager& manager = MessageManager::getInstance();
  std::vector<QDateTime> days;
  for (const auto& entry : stores::DeviceManager::getInstance().getDeviceList()) {
    if (!entry || _isMessageDeviceDisabled(entry->id())) continue;
    const auto found = manager.summaryDeviceList.find(entry->id());
    if (found != manager.summaryDeviceList.end()) days.insert(days.end(), found->second.begin(), found->second.end());
  }
  days.push_back(summaryMidnight(core::Clock::instance().now()));
  return newestFirst(std::move(days));
}

QCoro::Task<std::vector<QDateTime>> MessageProvider::_getMessageDatesV2(QDateTime day) {
  MessageManager& manager = MessageManager::getInstance();
  auto modeTask = perDeviceSummaryMode();
  const bool perDevice = co_await modeTask;
  if (manager.isExistsSummary(day)) {
    if (perDevice) co_return _getVisibleMessageDates();
    co_return std::vector<QDateTime>(manager.getSummary());  // a copy: the manager keeps its summary
  }
  KQLog::file("_getMessageDatesV2 start", "MES");
  const auto user = platform::UserManager::getInstance().currentUser();
  const QDateTime now = core::Clock::instance().now();
  QDate month(now.date().year(), now.date().month(), 1);
  const int offsetSeconds = now.offsetFromUtc();
  if (offsetSeconds < 0) {
    const int hours = offsetSeconds / 3600;
    KQLog::file("==>>西半球:" + std::to_string(hours) + " hh:" + std::to_string(now.time().hour()) +
                    " result:" + std::to_string(hours + 24),
                "MES");
    // West of UTC the next month can begin in UTC while the local date is still the last of the
    // month. At UTC-5, hours is -5 and the limit 19, so on 31 January from 19:00 the month becomes
    // February.
    if (now.time().hour() >= hours + 24 && isLastDayOfTheMonth(now)) month = month.addMonths(1);
  }
  const auto token = _cancelToken;
  if (!token->isCancelled()) {
    if (month == QDate(now.date().year(), now.date().month(), 1)) {
      auto summary = requestSummaryV2(false);
      (void)co_await summary;
    } else if (user) {
      const std::string uid = std::to_string(user->id);
      const std::string monthFlag = std::to_string(month.year()) + "-" + std::to_string(month.month());
      // The flag says this month was fetched for this user before; it allows the cache now, and is
      // saved after a request that returned true. The key has no zero padding, e.g. "2024-2".
      auto summary = requestSummaryV2(manager.checkMessageFlag(uid, monthFlag));
      if (co_await summary) (void)manager.saveMessageFlag(uid, monthFlag);
    }
  }
  KQLog::file("_getMessageDatesV2 end dateList:" + std::to_string(manager.summaryList.size()), "MES");
  if (perDevice) co_return _getVisibleMessageDates();
  // A reference, so inserting today changes the manager's own list and later calls see it too.
  // There is no await between here and the return that would let other code alter the list.
  std::vector<QDateTime>& days = manager.getSummary();
  const QDateTime today = summaryMidnight(now);
  if (std::none_of(days.begin(), days.end(), [&](const QDateTime& d) { return d.date() == today.date(); }))
    days.insert(days.begin(), today);
  co_return std::vector<QDateTime>(days);  // a copy: `days` is the manager's own list
}

QCoro::Task<bool> MessageProvider::requestSummaryV2(bool useCache) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) {
    KQLog::file("user: null", "MES");
    co_return false;
  }
  const std::string uid = std::to_string(user->id);
  KQLog::file("requestSummaryV2 request user.id" + uid, "API");
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->requestLogSummaryV2(user->id, user->authKey, _cancelToken, useCache);
  const cloud_api::HttpAnswer answer = co_await request;
  const auto code = cloud_reply::codeOf(answer.data);
  KQLog::file("requestSummaryV2 response user.id" + uid + " code:" + (code ? std::to_string(*code) : "null"), "API");
  // Both the HTTP status and the code in the body must be 200; a missing code compares unequal to
  // 200 and so fails as well.
  if (answer.statusCode != 200 || code != 200) co_return false;

  std::optional<int64_t> signedIn;
  if (auto* users = core::tryFind<IUserProvider>()) {
    auto signUser = users->getSignUser();
    const auto model = co_await signUser;
    if (model) signedIn = model->userId;
  } else {
    signedIn = user->id;  // no account provider (tools, tests): the current user
  }
  if (!signedIn) {
    KQLog::file("userModel: null", "MES");
    co_return false;
  }
  auto modeTask = perDeviceSummaryMode();
  const bool perDevice = co_await modeTask;
  MessageManager& manager = MessageManager::getInstance();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const QDate today = core::Clock::instance().now().date();
  const cloud_api::http::Json data =
      answer.data.is_object() && answer.data.contains("data") ? answer.data["data"] : cloud_api::http::Json();
  if (data.is_array()) {
    for (const cloud_api::http::Json& device : data) {
      if (!device.is_object() || !device.contains("did") || !device["did"].is_string()) continue;
      const std::string did = device["did"].get<std::string>();
      const auto summary = device.find("summary");
      if (_isMessageDeviceDisabled(did) ||
          std::find(_removeDidBecauseAuth.begin(), _removeDidBecauseAuth.end(), did) != _removeDidBecauseAuth.end() ||
          summary == device.end() || !summary->is_array() || summary->empty())
        continue;
      const int64_t retention = devices.getCloudValidDay(did, std::to_string(*signedIn));
      const auto historyStart = devices.getCloudUpdateTime(did);
      const auto entry = devices.getDeviceInfo(did);
      if (!entry) continue;
      std::vector<QDateTime> unused;
      // operator[] creates the device's entry, so it is reached in per-device mode alone;
      // otherwise dayList refers to a throwaway vector.
      std::vector<QDateTime>& dayList = perDevice ? manager.summaryDeviceList[did] : unused;
      const auto visibleStart = _getDeviceHistoryVisibleStart(*entry);
      for (const cloud_api::http::Json& element : *summary) {
        if (!element.is_object() || !element.contains("date") || !element["date"].is_string()) continue;
        const QDate date = QDate::fromString(QString::fromStdString(element["date"].get<std::string>()), "yyyy-MM-dd");
        if (!date.isValid()) continue;
        const int64_t count =
            element.contains("count") && element["count"].is_number_integer() ? element["count"].get<int64_t>() : 0;
        // Future days and days past retention are dropped. With retention 7 on the 10th, the 4th
        // is 6 days old and stays, the 3rd is 7 and goes; retention 0 drops even today.
        if (today.daysTo(date) >= 1 || date.daysTo(today) >= retention) continue;
        if (historyStart && date.daysTo(historyStart->date()) >= 1) continue;
        if (visibleStart && date < visibleStart->date()) continue;
        if (count <= 0) continue;
        const QDateTime midnight(date, QTime(0, 0));
        manager.addSummary(midnight);
        if (perDevice && std::find(dayList.begin(), dayList.end(), midnight) == dayList.end())
          dayList.push_back(midnight);
      }
    }
  }
  // With the cache allowed, any accepted reply is a success. With it off, a reply that came from
  // the cache returns false, so the caller does not save the month flag on it.
  co_return useCache || !answer.fromCache;
}

QCoro::Task<void> MessageProvider::cleanMessage() {
  dataSource()->clear();
  deletedRecords().clear();
  // Running requests hold the old token and are cancelled. Later ones need the new token: with the
  // cancelled one left in place, _getMessageDatesV2 would skip its request.
  _cancelToken->cancel();
  _cancelToken = std::make_shared<cloud_api::http::CancelToken>();
  co_return;
}

std::vector<std::string>& MessageProvider::deletedRecords() {
  static std::vector<std::string> keys;
  return keys;
}

// The rebind history decides first, and is consulted for a signed-in user and an entry that is a
// DeviceInfo; otherwise the add time counts. An empty result means the callers apply no lower
// limit.
std::optional<QDateTime> MessageProvider::_getDeviceHistoryVisibleStart(const stores::DeviceEntry& entry) const {
  const auto user = platform::UserManager::getInstance().currentUser();
  const auto* info = dynamic_cast<const DeviceInfo*>(&entry);
  if (user && info) {
    stores::DeviceRebindHistoryManager history;
    if (auto start = history.getHistoryVisibleStart(entry.id(), info->doubleCheck, std::to_string(user->id)))
      return start;
  }
  const QDateTime added = entry.addTime();
  return added.isValid() ? std::optional<QDateTime>(added) : std::nullopt;
}

QCoro::Task<MessageList> FavoritesProvider::getMessagesV2(MessageFilters, MessageTypeFilters, int64_t, int64_t) {
  throw std::logic_error("FavoritesProvider.getMessagesV2 is not implemented");
  // Unreachable, but it makes the function a coroutine, so the exception is kept in the task and
  // thrown when that is awaited, not at the call.
  co_return MessageList{};
}

}  // namespace model
