// MessageProvider::requestDetailV2: one day of every device of the account, in
// batches of at most 6 requests started 100 ms apart, then awaited together.
#include <QCoroTask>
#include <algorithm>
#include <cctype>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/messages/message_provider.h"
#include "model/providers/messages/message_type_normalizer.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "translations/tr.h"

namespace model {

// Loads one calendar day of messages for the account's devices, then the day before, into one
// shared list. requestDetailV2 fills a DayLoad and starts one requestOneDevice per device; an
// accepted reply passes to takeEntries, which builds messages with messageOf and then asks for AI
// results. The tasks share the DayLoad by pointer and append to its lists without locks, which
// relies on them all running on the UI thread. A device without an answer is noted in the DayLoad,
// so the others still finish, and the exception comes at the end.
struct MessageProvider::DayLoad {
  MessageFilters filters;
  QDateTime day;
  std::string dayText;
  std::shared_ptr<MessageList> target;
  platform::UserInfo user;
  std::string uid;
  QDateTime now;
  bool perDevice = false;
  MessageManager::TextList readKeys;
  MessageManager::TextList favoriteKeys;
  // Entries are "id|yyyy-MM-dd", one for each device day the cloud answered with code 200,
  // including days without messages.
  std::set<std::string> deviceDays;
  std::vector<std::string> unanswered;  // devices whose day the cloud never answered
  MessageList result;
};

namespace message_provider_day {

constexpr size_t kMaxConcurrent = 6;
constexpr std::chrono::milliseconds kBatchInterval{100};

bool listHolds(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The length is checked before the three characters are read, and the unsigned char casts are
// needed because toupper is undefined for negative values.
bool startsWithBta(const std::string& id) {
  if (id.size() < 3) return false;
  return std::toupper(static_cast<unsigned char>(id[0])) == 'B' &&
         std::toupper(static_cast<unsigned char>(id[1])) == 'T' &&
         std::toupper(static_cast<unsigned char>(id[2])) == 'A';
}

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

ModelPtr deviceModel(const std::string& id) {
  auto* devices = core::tryFind<IDeviceProvider>();
  return devices ? devices->getDeviceModel(id) : nullptr;
}

std::string dayCodeText(const std::optional<int64_t>& code) { return code ? std::to_string(*code) : "null"; }

// The file-video flag is made false for these dz codes.
constexpr std::string_view kNoFileVideoCodes[] = {"104", "106", "108", "101", "23", "130", "131"};

}  // namespace message_provider_day

using namespace message_provider_day;

// temp marks the inner call for the day before. It stops the recursion after one step and keeps
// that day's missing answers from throwing.
QCoro::Task<MessageList> MessageProvider::requestDetailV2(MessageFilters devices, QDateTime day,
                                                          std::shared_ptr<MessageList> target, bool temp) {
  auto load = std::make_shared<DayLoad>();
  auto modeTask = perDeviceSummaryMode();
  load->perDevice = co_await modeTask;
  KQLog::file("requestDetailV2 start requestDate:" + day.toString("yyyy-MM-dd HH:mm:ss").toStdString() +
                  " deviceFilters:" + std::to_string(devices.size()),
              "MES");
  const QDateTime started = core::Clock::instance().now();
  const auto user = platform::UserManager::getInstance().currentUser();
  const auto entries = stores::DeviceManager::getInstance().getDeviceList();
  if (!user || !target) co_return MessageList{};
  load->filters = std::move(devices);
  load->day = day;
  load->target = target;
  load->user = *user;
  load->uid = std::to_string(user->id);
  MessageManager& manager = MessageManager::getInstance();
  // Read once per load; messageOf then looks up each message key in these lists.
  load->readKeys = manager.loadReadMessages(load->uid);
  load->favoriteKeys = manager.loadFavoriteMessagesKeys(load->uid);
  load->now = core::Clock::instance().now();
  load->dayText = day.toString("yyyy-MM-dd").toStdString();

  if (entries.empty()) {
    KQLog::file("devices: null", "MES");
  } else {
    std::vector<QCoro::Task<void>> running;
    for (size_t i = 0; i < entries.size(); ++i) {
      // The pause spaces the starts and does not wait for replies, so more than 6 requests can be
      // open together. With 14 devices, indexes 0 to 5 start at once, 6 to 11 after 100 ms and 12
      // to 13 after another 100 ms.
      if (i > 0 && i % kMaxConcurrent == 0) {
        auto pause = core::sleepFor(kBatchInterval);
        co_await pause;
      }
      // A QCoro task starts running when called, so the request goes out here and the later await
      // just collects it.
      running.push_back(requestOneDevice(load, entries[i]));
    }
    // requestOneDevice catches standard exceptions itself, so one failing device does not keep the
    // rest from being awaited.
    for (auto& device : running) co_await device;
  }

  if (!temp) {
    // The day before reaches callers through target; its returned messages are dropped and do not
    // enter load->result.
    auto adjacent = requestDetailV2(load->filters, day.addDays(-1), target, true);
    (void)co_await adjacent;
  }
  KQLog::file("API-TIME requestDetailV2 date:" + load->dayText +
                  " totalCostMs:" + std::to_string(started.msecsTo(core::Clock::instance().now())) + " maxConcurrent:" +
                  std::to_string(kMaxConcurrent) + " batchLaunchIntervalMs:" + std::to_string(kBatchInterval.count()) +
                  " deviceCount:" + std::to_string(entries.size()) +
                  " listCount:" + std::to_string(load->result.size()),
              "API");
  // Has to stay ahead of the throw below, so that an unanswered device does not prevent the
  // pruning.
  auto pruning = cleanLowPowerCache(load);
  co_await pruning;
  // What the cloud holds for an unanswered device is not known: not a day without messages.
  if (!temp && !load->unanswered.empty())
    throw CloudUnanswered("the cloud did not answer the messages of " + load->dayText + " of " +
                          load->unanswered.front());
  co_return load->result;
}

// Both a failed result and a standard exception end in the log, so trouble with the cache does not
// cost the caller the loaded messages.
QCoro::Task<void> MessageProvider::cleanLowPowerCache(std::shared_ptr<DayLoad> load) {
  auto* cache = core::tryFind<ILowPowerTfCacheProvider>();
  if (!cache) co_return;
  try {
    auto cleaning = cache->cleanInvalidCache(*load->target, load->deviceDays);
    const core::Result<> cleaned = co_await cleaning;
    if (!cleaned) KQLog::file("cleanInvalidCache error: " + cleaned.errorMessage, "MES");
  } catch (const std::exception& error) {
    KQLog::file(std::string("cleanInvalidCache error: ") + error.what(), "MES");
  }
}

QCoro::Task<void> MessageProvider::requestOneDevice(std::shared_ptr<DayLoad> load,
                                                    std::shared_ptr<stores::DeviceEntry> entry) {
  if (!entry) co_return;
  const std::string id = entry->id();
  try {
    const auto info = std::dynamic_pointer_cast<DeviceInfo>(entry);
    if (startsWithBta(id) || (info && info->disabled()) || _isMessageDeviceDisabled(id)) co_return;
    stores::DeviceManager& store = stores::DeviceManager::getInstance();
    const int64_t retention = store.getCloudValidDay(id, load->uid);
    // Age is counted in calendar days: with retention 3 on the 10th, the 8th is requested and the
    // 7th is not.
    if (load->day.date().daysTo(load->now.date()) >= retention) co_return;
    const auto historyStart = store.getCloudUpdateTime(id);
    const auto visibleStart = _getDeviceHistoryVisibleStart(*entry);
    MessageManager& manager = MessageManager::getInstance();
    const std::string dayFlag = id + "-" + load->dayText;
    // The flag is set once a past day has come back with messages; from then on the cache may
    // answer for it.
    const bool useCache = manager.checkMessageFlag(load->uid, dayFlag);
    if (!load->filters.empty() &&
        std::none_of(load->filters.begin(), load->filters.end(),
                     [&](const std::shared_ptr<MessageDeviceFilter>& f) { return f && f->deviceId == id; }))
      co_return;

    const auto model = deviceModel(id);
    const bool lowPower = model && (model->isSupportLowPower.value().value_or(false) || model->isBK.value());
    const std::string cycle = lowPower ? getCloudServiceCycleDay(load->uid, id) : "03";
    const auto api = cloud_api::AppWebApi::getInstance();
    auto request =
        api->requestLogDetailV2(load->user.id, load->user.authKey, id, load->dayText, _cancelToken, cycle, useCache);
    const cloud_api::HttpAnswer answer = co_await request;
    if (answer.statusCode == cloud_api::kNoAnswerStatus) load->unanswered.push_back(id);
    if (answer.statusCode != 200) co_return;
    const auto code = cloud_reply::codeOf(answer.data);
    MessageJson list = MessageJson::array();
    std::string msg = "null";
    if (answer.data.is_object()) {
      if (answer.data.contains("data") && answer.data["data"].is_array()) list = answer.data["data"];
      if (answer.data.contains("msg"))
        msg = answer.data["msg"].is_string() ? answer.data["msg"].get<std::string>() : answer.data["msg"].dump();
    }
    KQLog::file("requestDetailV2 response: id:" + id + " dateStr:" + load->dayText + " cycle:" + cycle +
                    " validDate:" + std::to_string(retention) + " useCache:" + (useCache ? "true" : "false") +
                    " code:" + dayCodeText(code) + " msg:" + msg + " dataList:" + std::to_string(list.size()),
                "API");
    if (code != 200) co_return;
    // Comes before the empty check, because an answered day without messages must also be known to
    // cleanLowPowerCache.
    load->deviceDays.insert(id + "|" + load->dayText);
    if (list.empty()) co_return;
    // Today is left out since more messages may still come, and an empty day has returned above;
    // neither gets a flag that would allow the cache next time.
    if (load->day.date() != load->now.date()) (void)manager.saveMessageFlag(load->uid, dayFlag);
    auto taking = takeEntries(load, entry, model, std::move(list), visibleStart, historyStart);
    co_await taking;
  } catch (const std::exception& error) {
    KQLog::file("error: " + id + " " + error.what(), "MES");
  }
}

QCoro::Task<void> MessageProvider::takeEntries(std::shared_ptr<DayLoad> load,
                                               std::shared_ptr<stores::DeviceEntry> entry,
                                               std::shared_ptr<DeviceModel> model, MessageJson entries,
                                               std::optional<QDateTime> visibleStart,
                                               std::optional<QDateTime> historyStart) {
  const std::string id = entry->id();
  const QDateTime now = core::Clock::instance().now();
  const int64_t retention = stores::DeviceManager::getInstance().getCloudValidDay(id, load->uid);
  const bool storedRetention = stores::DeviceManager::getInstance().value(id, stores::keys::cloudValidDays).has_value();
  MessageList perDevice;
  for (const MessageJson& record : entries) {
    auto parsed = MessageDetail::form(record);
    if (!parsed) {
      // One record that does not read is skipped; the others of the day still count.
      KQLog::file("requestDetailV2 skips a record of " + id + ": " + parsed.errorMessage, "MES");
      continue;
    }
    std::shared_ptr<MessageDetail> detail = *parsed.value;
    // A record may name another device than the one asked for, so its own id is checked as well.
    if (detail->did && _isMessageDeviceDisabled(*detail->did)) continue;
    // A confirmation is no message of its own: it goes to the doorbell index and adds nothing to
    // the results here.
    if (detail->action == "confirm") {
      doorbells()._mergeDoorbellConfirm(detail->uniqueId, *load->target);
      continue;
    }
    if (detail->timeMs <= 0 || (visibleStart && detail->dateTime < *visibleStart)) continue;
    if (!isWithinRetention(detail->dateTime, now, retention, storedRetention)) continue;
    // Integer division gives an hour of grace: a record 3599 seconds before the start yields 0 and
    // stays, one 3600 seconds before yields 1 and goes. Later records give zero or less.
    if (historyStart && detail->dateTime.secsTo(*historyStart) / 3600 >= 1) continue;
    // The index may return a different detail object, so this has to happen before messageOf
    // stores the pointer in the message.
    if (detail->dz == "1x" || detail->dz == "48" || detail->dz == "126")
      detail = doorbells()._canonicalizeDoorbellDetail(detail, *load->target);

    const std::string deviceId = detail->did.value_or(id);
    MessageManager& manager = MessageManager::getInstance();
    const QDateTime day = detail->dateTime.date().startOfDay();
    // Kept records feed the summary too, so their day shows up even if the summary request did not
    // report it.
    manager.addSummary(day);
    if (load->perDevice) {
      auto& days = manager.summaryDeviceList[deviceId];
      if (std::find(days.begin(), days.end(), day) == days.end()) days.push_back(day);
    }
    MessagePtr message = messageOf(*load, entry, model, detail);
    if (_isMessageDeviceDisabled(message->deviceId)) continue;
    const bool deleted = listHolds(deletedRecords(), message->key);
    const bool known = std::any_of(load->target->begin(), load->target->end(),
                                   [&](const MessagePtr& held) { return held->key == message->key; });
    // For a key already held, the list keeps its earlier object and the new one goes to the
    // results alone. A message that is pushed is shared by pointer, so the changes made to it
    // below show in the list as well.
    if (!known && !deleted) load->target->push_back(message);
    if (detail->dz == "100") (void)dealMessageHasVideo(message, detail);
    if (detail->dz == "124") message->hasHuamnVideo.set(false);
    if (message->hasVideo && detail->duration && *detail->duration != 0) {
      auto timeline = std::make_shared<AovTimeLineModel>();
      timeline->recordName = message->dateTime.toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
      timeline->recordTime = message->dateTime.toSecsSinceEpoch();
      timeline->startTime = timeline->recordTime;
      // Whole seconds: a start of 1000 with duration 12 ends at 1012. A zero or absent duration
      // gets no timeline.
      timeline->endTime = timeline->startTime + *detail->duration;
      timeline->recordDuration = *detail->duration;
      timeline->recordAlarm = 1;
      timeline->frameInterval = 0;
      timeline->recordNameKey = std::string();
      message->aovTimeLineModel = timeline;
    }
    if (message->hasVideo && detail->fileType == "mp4") message->isAovFile = true;
    _handleRavelinAIMessage(message);
    if (!deleted) {
      load->result.push_back(message);
      perDevice.push_back(message);
    }
  }
  if (perDevice.empty() || !model) co_return;
  const auto cloud = model->cloudInfo.value();
  // The two AI requests are independent and may both run, one after the other. They get a copy of
  // the list, but its pointers lead to the same message objects that are already in the results.
  if (model->isSupportAIAlarm.value() || (cloud && cloud->isUnitCloudAI100.value_or(false))) {
    auto recognised = requestAIRecognitionResult(load->user, id, load->dayText, perDevice);
    (void)co_await recognised;
  }
  if (cloud && cloud->isSmallModelCloud.value_or(false)) {
    auto results = queryAIResult(load->user, id, load->dayText, perDevice);
    (void)co_await results;
  }
}

MessagePtr MessageProvider::messageOf(DayLoad& load, const std::shared_ptr<stores::DeviceEntry>& entry,
                                      const std::shared_ptr<DeviceModel>& model,
                                      std::shared_ptr<MessageDetail> detail) {
  // A version 4 record with both times counts as video by itself, whatever the two overrides of
  // fileVideo below decide.
  const bool v4Span = detail->isVersion4() && nonEmpty(detail->startTime) && nonEmpty(detail->endTime);
  bool picture = nonEmpty(detail->cover) || nonEmpty(detail->fileid());
  bool fileVideo = nonEmpty(detail->d009Id()) || nonEmpty(detail->fileid()) || v4Span;
  if (detail->dz &&
      std::find(std::begin(kNoFileVideoCodes), std::end(kNoFileVideoCodes), *detail->dz) != std::end(kNoFileVideoCodes))
    fileVideo = false;
  if (model && model->is4GDataFlowBind.value()) {
    fileVideo = false;
    picture = true;
  }
  // Example: dz "104" with a file id has fileVideo cleared, so it is a picture without video; if
  // it is also version 4 with both times, v4Span still makes video true.
  const bool video = fileVideo || v4Span;
  const MessageType type = detail->messageType();
  auto message =
      std::make_shared<MessageModel>(detail->call_id, detail->dateTime, type, detail->did.value_or(entry->id()),
                                     picture, video, detail, detail->action, detail->type, detail->cover);
  const MessageType shown = normalizeMessageTypeForConfirm(type, detail->confirm());
  if (!(shown == type)) message->type = shown;

  const auto info = std::dynamic_pointer_cast<DeviceInfo>(entry);
  const std::string name = info ? info->name() : entry->id();
  // Channels count from 0 and are shown from 1, so channel 0 reads as 1; -1 adds no channel to the
  // name.
  if (detail->type == "nvr" && detail->chn() && *detail->chn() != -1)
    message->deviceName = name + " " + shell::trKey("通道").toStdString() + std::to_string(*detail->chn() + 1);
  else
    message->deviceName = name;
  message->favorite.set(listHolds(load.favoriteKeys, message->key));
  message->read.set(listHolds(load.readKeys, message->key));
  return message;
}

}  // namespace model
