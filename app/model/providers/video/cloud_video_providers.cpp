/*
 * Resolves a device id to its entry, has the matching manager fill the day lists or fetch
 * addresses, and applies the visibility limits around that. D004 calls first need an access key on
 * the device, obtained through ensureCloudAccessKey or requestAccessKey; the AOV and unified day
 * calls go without that step. The isUnite argument, or the file flags on a group or message,
 * choose the manager. Day calls give the caller a copy of the list, and address calls reuse
 * addresses already kept on the model. The device entry carries the storage address and key from
 * one call to the next.
 */
#include "model/providers/video/cloud_video_providers.h"

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "core/clock.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/providers/video/aov_video_managers.h"
#include "model/providers/video/cloud_video_manager.h"
#include "model/providers/video/unite_video_manager.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_info.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace cloud_video_providers {


// The key request's status (none without a signed-in user).
QCoro::Task<std::optional<int>> requestAccessKey(std::shared_ptr<DeviceInfo> device) {
  const auto user = video_index::signedInUser();
  if (!user) co_return std::nullopt;
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestlicensekey(user->id, user->authKey, device->id(), nullptr);
  KQLog::file(" id:" + device->id() + " D004获取云储存开通授权  userid" + std::to_string(user->id) + " result" +
                  std::to_string(answer.statusCode),
              "API");
  // Any other status leaves the address and key on the device as they were, and the caller gets
  // the status to judge by.
  if (answer.statusCode != 200) co_return answer.statusCode;
  const cloud_day::Json* url = cloud_day::member(answer.data, "url");
  const cloud_day::Json* key = cloud_day::member(answer.data, "licenseKey");
  // Each text is taken on its own, so status 200 does not prove that a key arrived; callers test
  // hasKey afterwards.
  if (url && url->is_string()) device->cloudUrl = url->get<std::string>();
  if (key && key->is_string()) device->cloudLicenseKey = key->get<std::string>();
  co_return answer.statusCode;
}

// An empty key counts as none and leads to a new request.
bool hasKey(const DeviceInfo& device) { return device.cloudLicenseKey && !device.cloudLicenseKey->empty(); }

}  // namespace cloud_video_providers

using namespace cloud_video_providers;

// Gives a status only when a request was made; nullopt covers a missing device, a key already
// present, a held refusal and no signed-in user. Callers therefore test hasKey for success and use
// the status only to explain a failure.
QCoro::Task<std::optional<int>> ensureCloudAccessKey(std::shared_ptr<DeviceInfo> device, std::string operation) {
  if (!device || hasKey(*device)) co_return std::nullopt;
  const int64_t age = core::Clock::instance().now().toSecsSinceEpoch() - device->cloudTimeOutDate;
  KQLog::file("id:" + device->id() + " D004: 授权5s status:" + std::to_string(device->cloudLicensekeyStatus) +
                  " diftime:" + std::to_string(age) + " cloudTimeOutDate:" + std::to_string(device->cloudTimeOutDate) +
                  " " + operation,
              "API");
  // After a refusal, no new request is made while cloudTimeOutDate is less than
  // kRefusalHoldSeconds away. Both conditions must hold, so an older refusal or another status
  // asks at once. The absolute value matters when the clock was set back: a time stamp far in the
  // future gives a negative age, which would otherwise hold requests until that time came.
  if (std::llabs(age) < IMessageVideoProvider::kRefusalHoldSeconds &&
      device->cloudLicensekeyStatus == IMessageVideoProvider::kRefusedStatus)
    co_return std::nullopt;
  co_return co_await requestAccessKey(device);
}

// ---- CloudVideoProvider ----

QCoro::Task<void> CloudVideoProvider::requestCloudVideoSummaryExist(std::string deviceId,
                                                                    std::shared_ptr<DateList> days,
                                                                    std::shared_ptr<DateList> countedDays) {
  const auto device = video_index::deviceEntry(deviceId);
  if (!device || !days || !countedDays) co_return;
  (void)co_await ensureCloudAccessKey(device, "requestCloudVideoSummaryExist");
  // When the attempt brought no key, both lists stay untouched and the caller is told nothing.
  if (!hasKey(*device)) co_return;
  (void)co_await CloudVideoManager::getInstance().requestCloudSummery(device, days, countedDays);
  // Runs whatever the summary returned, so days that were in the lists on entry are trimmed too.
  video_index::dropDaysBefore(device->time(), *days, *countedDays);
}

QCoro::Task<std::optional<ICloudVideoProvider::Groups>> CloudVideoProvider::requestCloudVideoOneDay(
    std::string deviceId, QDateTime day) {
  const auto device = video_index::deviceEntry(deviceId);
  if (!device) co_return std::nullopt;
  // The status is kept because hasKey alone cannot tell a refused key from a cloud that did not
  // answer, and only the latter throws.
  const std::optional<int> keyStatus = co_await ensureCloudAccessKey(device, "requestCloudVideoOneDay");
  if (!hasKey(*device)) {
    if (keyStatus == cloud_api::kNoAnswerStatus) throw CloudUnanswered("the cloud did not answer the access key of " + deviceId);
    // nullopt means that there is no access key; an empty list, as returned further down, means
    // that the day gave no groups.
    co_return std::nullopt;
  }
  // The manager's bool is not needed: on false it has added no groups, and CloudUnanswered passes
  // through to the caller.
  auto groups = std::make_shared<Groups>();
  (void)co_await CloudVideoManager::getInstance().requestCloudVideoOneDay(day, device, groups);
  // A copy: the managers keep these lists for past days, and returning the lvalue would
  // move them out of the cache.
  co_return std::optional<Groups>(Groups(*groups));
}

QCoro::Task<void> CloudVideoProvider::requestCloudAovVideoSummaryExist(std::string deviceId,
                                                                       std::shared_ptr<DateList> days,
                                                                       std::shared_ptr<DateList> countedDays,
                                                                       bool isUnite) {
  const auto device = video_index::deviceEntry(deviceId);
  if (!device || !days || !countedDays) co_return;
  // No access key is obtained here, unlike in the D004 summary.
  if (isUnite)
    (void)co_await UniteVideoManager::getInstance().requestUniteSummery(device, days, countedDays);
  else
    (void)co_await CloudAovVideoManager::getInstance().requestCloudAovSummery(device, days, countedDays);
  video_index::dropDaysBefore(device->time(), *days, *countedDays);
}

QCoro::Task<ICloudVideoProvider::Groups> CloudVideoProvider::requestCloudAovVideoOneDay(std::string deviceId,
                                                                                        QDateTime day, int cycle,
                                                                                        bool isUnite) {
  const auto device = video_index::deviceEntry(deviceId);
  auto groups = std::make_shared<Groups>();
  // An unknown device gives an empty list, not nullopt as in requestCloudVideoOneDay.
  if (!device) co_return Groups();
  auto token = std::make_shared<cloud_api::http::CancelToken>();
  if (isUnite)
    (void)co_await UniteVideoManager::getInstance().requestUniteVideoOneDay(day, device, token, groups);
  else
    (void)co_await CloudAovVideoManager::getInstance().requestCloudAovVideoOneDay(day, device, token, groups, cycle);
  // Only the list is copied. Its elements are shared pointers, so addresses later set on a group
  // are seen through the kept list as well.
  co_return Groups(*groups);  // a copy: the kept day list stays whole
}

QCoro::Task<std::optional<TextList>> CloudVideoProvider::requestCloudVideoGroupVideoUrls(
    std::shared_ptr<CloudVideoGroupModel> group) {
  if (!group || !video_index::signedInUser()) co_return std::nullopt;
  const auto device = video_index::deviceEntry(group->deviceId);
  if (!device) co_return std::nullopt;
  // Asks directly, without the hold after a refusal that ensureCloudAccessKey applies.
  if (!hasKey(*device)) (void)co_await requestAccessKey(device);
  if (const auto& kept = group->videoUrls(); kept && !kept->empty()) co_return *kept;
  TextList urls;
  // Without a key or storage address no request is made and the list stays empty.
  if (hasKey(*device) && device->cloudUrl) {
    TextList keys;
    // The keys go out in segment order, but the addresses are collected in the order of the
    // answer, and items without a text "url" are left out. Positions in the two lists therefore
    // need not match.
    for (const auto& segment : group->original.value()) keys.push_back(segment->segmenKey());
    const auto api = cloud_api::AppWebApi::getInstance();
    const cloud_api::HttpAnswer answer =
        co_await api->requestCloudVideo(*device->cloudUrl, *device->cloudLicenseKey, keys, device->id(), nullptr);
    if (answer.statusCode == 200 && answer.data.is_array())
      for (const cloud_day::Json& item : answer.data)
        if (const cloud_day::Json* url = cloud_day::member(item, "url"); url && url->is_string())
          urls.push_back(url->get<std::string>());
  }
  // A failed request stores an empty list. Since kept addresses count only when the list is not
  // empty, the next call asks again.
  group->videoUrls.set(urls);
  co_return urls;
}

QCoro::Task<TextList> CloudVideoProvider::requestCloudAovVideoGroupVideoUrls(std::shared_ptr<CloudVideoGroupModel> group,
                                                                             std::optional<Groups> groupModels) {
  if (!group) co_return TextList();
  if (const auto& kept = group->videoUrls(); kept && !kept->empty()) co_return *kept;
  std::optional<TextList> result;
  // An unset flag counts as false. isAovFile is tested first, so a group without it takes the D004
  // path even when isUniteFile is set.
  if (!group->isAovFile.value_or(false))
    result = co_await requestCloudVideoGroupVideoUrls(group);
  else if (group->isUniteFile.value_or(false))
    result = co_await UniteVideoManager::getInstance().requestUniteVideoCloudUrls(group);
  else
    result = co_await CloudAovVideoManager::getInstance().requestCloudAovVideoVideoUrls(group, std::move(groupModels));
  // The D004 path gives nullopt without a signed-in user or device entry; that is stored as it is,
  // while the caller gets an empty list.
  group->videoUrls.set(result);
  co_return result.value_or(TextList());
}

// ---- AovVideoProvider ----

QDateTime AovVideoProvider::_getAccountHistoryVisibleStart(const DeviceInfo& device) {
  const auto user = video_index::signedInUser();
  // Without a user there is no account history to look up, so the time the device was added is the
  // limit, as it is when the history gives no start.
  if (!user) return device.time();
  stores::DeviceRebindHistoryManager history;
  return history.getHistoryVisibleStart(device.id(), device.doubleCheck, std::to_string(user->id))
      .value_or(device.time());
}

QCoro::Task<void> AovVideoProvider::requestAovVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                                std::shared_ptr<DateList> countedDays) {
  const auto device = video_index::deviceEntry(deviceId);
  if (!device || !days || !countedDays) co_return;
  (void)co_await AovVideoManager::getInstance().requestAovSummery(device, days, countedDays);
  // Cuts at the account's visible start, where the cloud summaries above use device->time() alone.
  video_index::dropDaysBefore(_getAccountHistoryVisibleStart(*device), *days, *countedDays);
}

QCoro::Task<IAovVideoProvider::Messages> AovVideoProvider::requestAovVideoOneDay(std::string deviceId, QDateTime day,
                                                                                 int cycle, bool isUnite) {
  const auto device = video_index::deviceEntry(deviceId);
  auto messages = std::make_shared<Messages>();
  if (!device) co_return Messages();
  // Worked out once before the branch, so either manager is handed the same limit.
  const QDateTime visibleStart = _getAccountHistoryVisibleStart(*device);
  auto token = std::make_shared<cloud_api::http::CancelToken>();
  if (isUnite)
    (void)co_await UniteVideoManager::getInstance().requestUniteMessagesOneDay(day, device, token, messages,
                                                                               visibleStart);
  else
    (void)co_await AovVideoManager::getInstance().requestAovVideoOneDay(day, device, token, messages, cycle,
                                                                        visibleStart);
  co_return Messages(*messages);  // a copy: the kept day list stays whole
}

QCoro::Task<TextList> AovVideoProvider::requestAovVideoGroupVideoUrls(std::shared_ptr<MessageModel> message,
                                                                      std::optional<Messages> groupModels) {
  if (!message) co_return TextList();
  // Only the main list is tested: a message with addresses for other channels but none for channel
  // 0 is asked for again.
  if (const auto& kept = message->videoUrls(); kept && !kept->empty()) co_return *kept;
  // Messages that are not AOV files go to the registered message video provider. When there is
  // none, the empty result is not stored on the message, so a later call can still succeed.
  if (!message->isAovFile) {
    auto* videos = core::Locator::global().tryFind<IMessageVideoProvider>();
    if (!videos) co_return TextList();
    const auto found = co_await videos->getMessageVideo(message);
    message->videoUrls.set(found);
    co_return found.value_or(TextList());
  }
  // The addresses are passed on to the caller, and this method does not set them on the message
  // itself.
  if (message->isUniteFile) {
    const auto found = co_await UniteVideoManager::getInstance().requestUniteVideoMessageUrls(message);
    co_return found.value_or(TextList());
  }
  const auto urls = co_await AovVideoManager::getInstance().requestAovVideoVideoUrls(message, std::move(groupModels));
  // The position in this array is the channel number, so the order must stay. For the answer {"0":
  // a, "2": b}, videoUrls gets a, sub2VideoUrls gets b, and the other two lists keep their values.
  core::Rx<std::optional<TextList>>* lists[] = {&message->videoUrls, &message->subVideoUrls, &message->sub2VideoUrls,
                                                 &message->sub3VideoUrls};
  for (size_t c = 0; c < 4; ++c)
    if (const auto found = urls.find(std::to_string(c)); found != urls.end()) lists[c]->set(TextList{found->second});
  // Only the address of channel 0 is returned, and the list is empty when the answer lacks it; the
  // other channels are to be read from the message.
  const auto main = urls.find("0");
  co_return main == urls.end() ? TextList() : TextList{main->second};
}

}  // namespace model
