// The days with message videos of the signed-in user's devices: one summary request
// for all of them, kept 90 s per user and shared by callers while it is in flight.
#include <chrono>
#include <exception>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/shared_reply.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/device_list/message_days.h"

namespace widgets {
namespace message_day_summary {

// A summary fetched this recently answers again without a request.
constexpr std::chrono::seconds kSummaryFresh{90};

// Ids are compared and used as map keys in upper case, so the same device spelled in another case
// still matches.
std::string upper(const std::string& id) { return QString::fromStdString(id).toUpper().toStdString(); }

// The window of a listed device: its retention, last cloud update and the first day
// this user may see (the re-binding history, else its add time).
std::optional<message_days::DeviceWindow> windowOf(const std::string& did, const std::string& userId,
                                                   const AppDeviceLogic::ModelList& devices) {
  auto& manager = stores::DeviceManager::getInstance();
  std::shared_ptr<model::DeviceInfo> entry;
  // Entries that are not a DeviceInfo are skipped and the first matching id wins. An id missing
  // from the list has no window, and readDays then leaves its days empty.
  for (const auto& listed : manager.getDeviceList()) {
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(listed);
    if (info && upper(info->id()) == did) {
      entry = std::move(info);
      break;
    }
  }
  if (!entry) return std::nullopt;
  bool lowPower = false;
  for (const auto& device : devices)
    if (device->id == entry->id()) lowPower = device->isSupportLowPower.value().value_or(false);
  message_days::DeviceWindow window;
  window.validDays = manager.getCloudValidDay(entry->id(), userId);
  window.updateTime = manager.getCloudUpdateTime(entry->id());
  QDateTime fallback = entry->time();
  // Only the date is used below, so the zone decides the day: 23:30 UTC on 4 March is already 5
  // March in UTC+8. A low-power device keeps the date of its time as stored; a device with no
  // match in the models counts as not low-power.
  if (!lowPower) fallback = fallback.toLocalTime();
  stores::DeviceRebindHistoryManager history;
  const QDateTime start = history.getHistoryVisibleStart(entry->id(), entry->doubleCheck, userId).value_or(fallback);
  window.startDay = start.date();
  return window;
}

size_t dateCount(const AppDeviceLogic::MessageDays& days) {
  size_t count = 0;
  for (const auto& [id, list] : days) count += list.size();
  return count;
}

}  // namespace message_day_summary

QCoro::Task<AppDeviceLogic::MessageDays> AppDeviceLogic::_loadMessageCloudSummaries(std::string deviceId) {
  using namespace message_day_summary;
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return MessageDays{};
  const int64_t userId = user->id;
  const std::string key = upper(deviceId);
  // Cache, fetch time and running request belong to one user, so a change of user drops all three.
  // A request still in flight for the former user finishes, but the checks after its await keep
  // its answer out of the new cache.
  if (d_->_messageCloudSummaryUserId != userId) {
    d_->_messageCloudSummaryUserId = userId;
    d_->_messageCloudSummaryCache.clear();
    d_->_messageCloudSummaryFetchedAt.reset();
    d_->_messageCloudSummaryFuture.reset();
  }
  // Being recent is not enough: the id must also be in the cache. A device outside the last
  // request's ids triggers a new request, while one cached with an empty list is a valid hit.
  if (d_->_messageCloudSummaryFetchedAt &&
      core::Clock::instance().preciseNow() - *d_->_messageCloudSummaryFetchedAt < kSummaryFresh &&
      d_->_messageCloudSummaryCache.contains(key)) {
    MessageDays kept = d_->_messageCloudSummaryCache;  // co_return of a member would move it out
    co_return kept;
  }

  auto self = core::guard(this);
  if (const auto running = d_->_messageCloudSummaryFuture) {
    MessageDays shared = co_await platform::SharedReply<MessageDays>::wait(running);
    CORE_GUARD_OR_RETURN(self, MessageDays{});
    // The user may have changed during the wait, and the shared days would then belong to someone
    // else.
    co_return d_->_messageCloudSummaryUserId == userId ? shared : MessageDays{};
  }

  // The asked device is included even when it is not connected; the set drops it if the loop meets
  // it again.
  std::set<std::string> ids{key};
  for (const auto& device : state().devices.value())
    if (device->connectState.value() == model::DeviceConnectState::connected) ids.insert(upper(device->id));
  const auto running = std::make_shared<platform::SharedReply<MessageDays>>();
  // Published before the first suspension, so that a second caller arriving during the request
  // finds it and waits instead of sending its own.
  d_->_messageCloudSummaryFuture = running;
  MessageDays days;
  try {
    auto request = _requestMessageCloudSummaries(userId, user->authKey, std::move(ids));
    days = co_await std::move(request);
  } catch (...) {
    // Waiters are given an empty map before the rethrow, since otherwise nothing would end their
    // wait. Only the caller that started the request sees the exception.
    running->set(MessageDays{});
    if (self && d_->_messageCloudSummaryFuture == running) d_->_messageCloudSummaryFuture.reset();
    throw;
  }
  // The reply is set before the guard check because waiters depend on it even when this object is
  // already gone.
  running->set(days);
  CORE_GUARD_OR_RETURN(self, MessageDays{});
  // After a change of user the member may hold a newer request, so it is cleared only while it is
  // still this one.
  if (d_->_messageCloudSummaryFuture == running) d_->_messageCloudSummaryFuture.reset();
  if (d_->_messageCloudSummaryUserId != userId) co_return MessageDays{};
  d_->_messageCloudSummaryCache = days;
  d_->_messageCloudSummaryFetchedAt = core::Clock::instance().preciseNow();
  co_return days;
}

// Failures are not passed on as errors. Every requested id starts with an empty list, and a bad
// status, an unusable body or a std::exception returns the map as it stands, so callers can't tell
// a failure from a device without days.
QCoro::Task<AppDeviceLogic::MessageDays> AppDeviceLogic::_requestMessageCloudSummaries(int64_t userId,
                                                                                        std::string authKey,
                                                                                        std::set<std::string> deviceIds) {
  MessageDays result;
  for (const auto& id : deviceIds) result[id] = {};
  auto self = core::guard(this);
  try {
    auto api = cloud_api::AppWebApi::getInstance();
    auto request = api->requestLogSummaryV2(userId, std::move(authKey), nullptr, false);
    const cloud_api::HttpAnswer answer = co_await std::move(request);
    CORE_GUARD_OR_RETURN(self, result);
    const auto& body = answer.data;
    // Both the HTTP status and the numeric code in the body must be 200. The contains() test comes
    // first because operator[] on a constant JSON object requires the key to exist.
    const bool success =
        answer.statusCode == 200 && body.is_object() && body.contains("code") && body["code"] == 200;
    if (!success) {
      const std::string code = body.is_object() && body.contains("code") ? body["code"].dump() : "null";
      KQLog::file("消息云存摘要请求失败: status=" + std::to_string(answer.statusCode) + ", code=" + code, "Cloud");
      co_return result;
    }
    if (!body.contains("data") || !body["data"].is_array()) co_return result;
    const QDateTime today = core::Clock::instance().now().date().startOfDay();
    const std::string userText = std::to_string(userId);
    const ModelList devices = state().devices.value();
    // The callback runs only inside this call and is not stored, so capturing the locals by
    // reference holds.
    message_days::readDays(
        body["data"], deviceIds, today,
        [&userText, &devices](const std::string& did) {
          return message_day_summary::windowOf(did, userText, devices);
        },
        result);
    KQLog::file("消息云存摘要合并完成: user=" + userText + " devices=" + std::to_string(result.size()) +
                    " dates=" + std::to_string(message_day_summary::dateCount(result)),
                "Cloud");
  } catch (const std::exception& error) {
    KQLog::file(std::string("消息云存摘要合并失败: ") + error.what(), "Cloud");
  }
  co_return result;
}

}  // namespace widgets
