/*
 * Works out whether a device has cloud storage, for how long and of which kind. Data pushed to the
 * app and stored for the user decides if it has an entry for the device; otherwise the service is
 * queried, and a device with AOV support gets one more request when the result is closed or
 * expired. Along the way the device store is updated with expiration, kept days and add-on
 * deadlines. Helpers throw Malformed on unreadable values; the builder catches it and leaves the
 * model as far as it was filled.
 */
#include "model/providers/services/device_cloud_state.h"

#include <QStringList>
#include <charconv>
#include <cstdio>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/credential_mask.h"
#include "core/clock.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/providers/services/config_json.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/date_text.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::services {

namespace device_cloud_state {

using Json = DeviceCloudState::Json;
using Answer = cloud_api::http::HttpResponse;
constexpr const char* kCloudTag = "APP";
constexpr int64_t kThreeDays = 259200;

// A malformed value: the building stops with this line.
struct Malformed {
  std::string what;
};

std::string textForm(const Json& value) { return config_json::textForm(value); }

std::optional<int64_t> integerText(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes 12 and "12" alike; 12.5, true or an empty text throws. Call it only where Malformed is
// caught, because nothing else in the chain handles it.
int64_t requiredInteger(const Json& value, const std::string& what) {
  if (const auto number = integerText(textForm(value))) return *number;
  throw Malformed{what + " is no integer"};
}

// Null both when no device provider is registered and when the provider has no such device;
// callers then skip the steps that need the device.
ModelPtr deviceModel(const std::string& did) {
  auto* devices = core::tryFind<IDeviceProvider>();
  return devices ? devices->getDeviceModel(did) : nullptr;
}

void keptDays(const std::string& did, std::optional<int64_t> days) {
  if (!stores::DeviceManager::getInstance().setCloudValidDay(did, days)) KQLog::file("kept days not stored", kCloudTag);
}

// Rule P: a pushed deadline in Unix seconds.
void rulePushedDeadline(CloudInfoModel& model, const std::string& did, const Json& deadline) {
  const int64_t seconds = requiredInteger(deadline, "deadline");
  const QDateTime end = QDateTime::fromSecsSinceEpoch(seconds);
  const QDateTime now = core::Clock::instance().now();
  model.expirationTime = end.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  if (!stores::DeviceManager::getInstance().setExpirationTime(did, *model.expirationTime))
    KQLog::file("expiration not stored", kCloudTag);
  // One more than the whole days left, so a count of 2 gives a diffDay of 3.
  model.diffDay = stores::wholeDaysBetween(now, end) + 1;
  // Compares the exact moments, not the dates: a deadline of this morning is expired by the
  // afternoon although its date is still today.
  model.isExpiration = now > end;
}

// Rule Q: a "yyyy-MM-dd" text; the whole days from today's midnight.
int64_t ruleExpirationText(CloudInfoModel& model, const std::string& text) {
  // Strictly three numeric parts: "2024-05-12 00:00:00" fails because its last part is not a
  // number.
  const QStringList parts = QString::fromStdString(text).split('-');
  bool ok[3] = {false, false, false};
  if (parts.size() != 3) throw Malformed{"expiration " + text};
  const QDate date(parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2]));
  if (!ok[0] || !ok[1] || !ok[2] || !date.isValid()) throw Malformed{"expiration " + text};
  // Counted from date to date, so the hour does not matter. On 10 May, "2024-05-12" gives 2,
  // "2024-05-10" gives 0 and is not expired, "2024-05-09" gives -1 and is.
  const QDateTime today = DeviceCloudState::_getDateOnly(core::Clock::instance().now());
  const int64_t days = today.date().daysTo(date);
  model.isExpiration = days < 0;
  return days;
}

// Rule R: an AOV expiration date-time; `expiredAtZero` for the AOV answer.
void ruleAovExpiration(CloudInfoModel& model, const std::string& text, bool expiredAtZero) {
  QDateTime end = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
  if (!end.isValid()) end = QDateTime::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Unlike rule Q, an unreadable text is no error: diffDay and isExpiration keep what they had.
  if (!end.isValid()) return;
  const int64_t days = stores::wholeDaysBetween(core::Clock::instance().now(), end);
  model.diffDay = days + 1;
  // The two uses differ at exactly 0 whole days: expired when expiredAtZero is set, still valid
  // otherwise. diffDay is 1 in both cases.
  model.isExpiration = expiredAtZero ? days <= 0 : days < 0;
}

// V1: the cycle's own days, kept cycle + 1.
void cycleV1(CloudInfoModel& model, const std::string& did, const Json& cycle) {
  const std::string text = textForm(cycle);
  model.cycleDays = text;
  // A cycle of 7 keeps 8 days. A cycle that is no integer still becomes cycleDays as it stands,
  // with 30 + 1 = 31 days kept.
  keptDays(did, integerText(text).value_or(30) + 1);
}

// V2: "7" or 30 days.
void cycleV2(CloudInfoModel& model, const std::string& did, bool seven) {
  model.cycleDays = seven ? "7" : "30";
  keptDays(did, seven ? 8 : 31);
}

void expiredToFour(const CloudInfoModel& model, const std::string& did) {
  // Call after the rule that sets isExpiration and after cycleV1 or cycleV2, whose kept days this
  // replaces. An unset isExpiration does not count as expired.
  if (model.isExpiration == true) keptDays(did, 4);
}

const Json* present(const Json& entry, const char* key) { return config_json::member(entry, key); }

// True for false and "false"; an absent member is not false.
bool isFalse(const Json* value) { return value && textForm(*value) == "false"; }

// Marks the two add-ons as present. A deadline in `entry` marks its add-on and, for AI100, is
// stored; without one the stored deadline decides. With storeSmallModel false, AI104 is neither
// stored nor looked up. The deadlines are not compared with the clock here, so a past one marks
// the add-on too.
void aiAddOns(CloudInfoModel& model, const std::string& did, const Json& entry, bool storeSmallModel) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  if (const Json* small = present(entry, "AI104_deadline")) {
    model.isSmallModelCloud = true;
    if (storeSmallModel && !devices.setAI104Deadline(did, requiredInteger(*small, "AI104_deadline")))
      KQLog::file("AI104 deadline not stored", kCloudTag);
  } else if (storeSmallModel) {
    model.isSmallModelCloud = devices.getAI104Deadline(did).has_value();
  }
  if (const Json* unite = present(entry, "AI100_deadline")) {
    model.isUnitCloudAI100 = true;
    if (!devices.setUniteCloudAI100Deadline(did, requiredInteger(*unite, "AI100_deadline")))
      KQLog::file("AI100 deadline not stored", kCloudTag);
  } else {
    model.isUnitCloudAI100 = devices.getUniteCloudAI100Deadline(did).has_value();
  }
}

std::string masked(const Answer& answer) { return cloud_api::http::maskJson(answer.data).dump(); }

bool lowPowerOf(const std::string& did, std::optional<bool> hint) {
  // Only a hint of true settles it. With false or no hint the stored value is consulted, so a hint
  // of false and a stored 1 give true. A stored value that is no integer throws Malformed.
  if (hint != true) {
    if (const auto stored = stores::DeviceManager::getInstance().getSupportLowpower(did))
      return requiredInteger(Json(*stored), "_supportLowpower") >= 1;
  }
  return hint == true;
}

}  // namespace device_cloud_state

QDateTime DeviceCloudState::_getDateOnly(const QDateTime& moment) {
  // startOfDay gives the first moment that exists on that date, which matters in zones where a
  // clock change skips midnight.
  return moment.date().startOfDay(Qt::LocalTime);
}

QCoro::Task<std::shared_ptr<CloudInfoModel>> DeviceCloudState::getDeviceCloudInfoModel(std::string deviceId,
                                                                                      std::optional<bool> lowPower) {
  // Created before the build and returned whatever happens, so the caller gets a non-null model
  // whose unset fields mean "not known".
  auto model = std::make_shared<CloudInfoModel>(deviceId);
  auto build = _getDeviceCloudInfoModel(model, deviceId, lowPower);
  co_await build;
  co_return model;
}

QCoro::Task<void> DeviceCloudState::_getDeviceCloudInfoModel(std::shared_ptr<CloudInfoModel> model,
                                                             std::string did, std::optional<bool> hint) {
  using namespace device_cloud_state;  // NOLINT: this function's steps
  try {
    // Inside the try block because the stored flag may be malformed.
    const bool lowPower = lowPowerOf(did, hint);
    const auto user = platform::UserManager::getInstance().currentUser();
    if (!user) co_return;
    // Without pushed data the text is "{}", which has no entry for the device and so leads to the
    // queries further down.
    const std::string pushed =
        stores::ConfigManager::getInstance().getCloudServiceData(std::to_string(user->id)).value_or("{}");
    if (!core::json::depthWithin(pushed, 64)) throw Malformed{"pushed cloud-service data nests too deep"};
    const Json all = Json::parse(pushed, nullptr, false);
    // Parsing without exceptions yields a discarded value for bad JSON, which is no object either,
    // so this covers both cases. The build ends here and the service is not queried.
    if (!all.is_object()) throw Malformed{"pushed cloud-service data"};
    // contains() comes first because operator[] on a const object must not be given a missing key.
    const Json entry = all.contains(did) ? all[did] : Json::object();
    const ModelPtr device = deviceModel(did);
    // A non-empty entry is final: this branch returns at its end, so neither the service queries
    // nor the AOV request run.
    if (entry.is_object() && !entry.empty()) {
      const bool bk = stores::DeviceManager::getInstance().value(did, stores::keys::bk).value_or(false);
      if (lowPower || bk) {
        KQLog::file("info_lowPower mqtt: " + entry.dump() + ", " + did, kCloudTag);
        // A "result" of false ends the build at once, so the D020, D025 and add-on steps below are
        // skipped as well.
        if (isFalse(present(entry, "result"))) {
          model->isOpen = false;
          keptDays(did, std::nullopt);
          co_return;
        }
        // The deadline key follows from the cycle key: with bk set and low power true, the pair is
        // D026 and D026_deadline. Both must be present for the device to count as open.
        const char* cycleKey = bk ? (lowPower ? "D026" : "D028") : "D015";
        const std::string deadlineKey = std::string(cycleKey) + "_deadline";
        if (!present(entry, cycleKey) || !present(entry, deadlineKey.c_str())) {
          model->isOpen = false;
          keptDays(did, std::nullopt);
        } else {
          model->isOpen = true;
          cycleV1(*model, did, entry[cycleKey]);
          // Sets isExpiration, which the log line below dereferences.
          rulePushedDeadline(*model, did, entry[deadlineKey]);
          KQLog::file("info_lowPower mqtt isExpiration: " + std::string(*model->isExpiration ? "true" : "false") + ", " + did,
                      kCloudTag);
        }
      } else {
        KQLog::file("info_not_lowPower mqtt: " + entry.dump() + ", " + did, kCloudTag);
        if (isFalse(present(entry, "result"))) {
          model->isOpen = false;
          co_return;
        }
        const Json* cycle = present(entry, "D004");
        const Json* deadline = present(entry, "D004_deadline");
        // Both missing means closed and both present means open; with just one of them isOpen
        // stays unset.
        if (!cycle && !deadline) {
          model->isOpen = false;
        } else if (cycle && deadline) {
          model->isOpen = true;
          cycleV2(*model, did, textForm(*cycle) == "7");
          rulePushedDeadline(*model, did, *deadline);
          // After cycleV2: an expired 7-day cycle is first kept 8 days and then set to 4.
          expiredToFour(*model, did);
          KQLog::file("info_not_lowPower mqtt isExpiration: " + std::string(*model->isExpiration ? "true" : "false") +
                          ", " + did,
                      kCloudTag);
          const Json* action = present(entry, "D004_action");
          model->activation = action && textForm(*action) == "true" ? 1 : 0;
        }
      }
      // Runs after the steps above and overwrites their cycle, expiration and open state; the D025
      // step does the same after it. With D015 at 30 and D025 at 7, cycleDays ends as "7" and 8
      // days are kept.
      if (device && device->supportAovCloud.value() == 1 && present(entry, "D020") && present(entry, "D020_deadline")) {
        model->isAovCloud = true;
        model->isOpen = true;
        cycleV1(*model, did, entry["D020"]);
        rulePushedDeadline(*model, did, entry["D020_deadline"]);
        expiredToFour(*model, did);
        KQLog::file("info_cloud_quan_shi mqtt isExpiration: " + std::string(*model->isExpiration ? "true" : "false") +
                        ", " + did,
                    kCloudTag);
      }
      if (present(entry, "D025") && present(entry, "D025_deadline")) {
        model->isOpen = true;
        cycleV1(*model, did, entry["D025"]);
        rulePushedDeadline(*model, did, entry["D025_deadline"]);
        const bool expired = model->isExpiration == true;
        // The live device model is updated along with the result, so its uniteCloud value follows
        // the deadline: 0 once expired, 1 before.
        if (device) device->uniteCloud.set(expired ? 0 : 1);
        model->isUniteCloud = !expired;
        if (expired) keptDays(did, 4);
        KQLog::file("info_cloud_quan_shi mqtt isExpiration: " + std::string(expired ? "true" : "false") + ", " + did,
                    kCloudTag);
      }
      aiAddOns(*model, did, entry, true);
      co_return;
    }

    if (lowPower) {
      auto query = getLowPowerDeviceCloudInfo(did);
      const std::optional<Json> reply = co_await query;
      KQLog::file("info_lowPower: " + (reply ? reply->dump() : std::string("null")) + ", " + did, kCloudTag);
      const Json* open = reply ? present(*reply, "isOpen") : nullptr;
      // No answer at all and an answer that is not open are treated alike: closed, with no kept
      // days.
      if (!open || textForm(*open) != "true") {
        keptDays(did, std::nullopt);
        model->isOpen = false;
      } else {
        model->isOpen = true;
        model->cycleDays = "30";
        const Json* info = present(*reply, "info");
        // isOpen and the default cycle are already set, so a reply without "info" leaves a model
        // that is open but has no expiration.
        if (!info || !info->is_object()) throw Malformed{"low-power reply without info"};
        if (const Json* expiration = present(*info, "expirationTime")) {
          model->expirationTime = textForm(*expiration);
          (void)stores::DeviceManager::getInstance().setExpirationTime(did, *model->expirationTime);
          // One less than the days to the date: on 10 May, "2024-05-12" gives 1 here and 2 in the
          // branch for other devices. isExpiration is set from the unreduced count.
          model->diffDay = ruleExpirationText(*model, *model->expirationTime) - 1;
        }
        // Replaces the "30" set above when the reply names its own cycle.
        if (const Json* cycle = present(*info, "cycle")) cycleV1(*model, did, *cycle);
        else keptDays(did, std::nullopt);
        if (present(*info, "AI104_deadline")) model->isSmallModelCloud = true;
        // Only the AI100 deadline is handed on, to be stored or, if absent, looked up in the
        // store. The reply's AI104 deadline merely marks the model and is not saved.
        Json addOns = Json::object();
        if (const Json* unite = present(*info, "AI100_deadline")) addOns["AI100_deadline"] = *unite;
        const std::optional<bool> small = model->isSmallModelCloud;
        aiAddOns(*model, did, addOns, false);
        model->isSmallModelCloud = small;
      }
    } else {
      // Awaited for what it stores, the device's cloud area and support flag; the returned value
      // does not affect this build.
      auto support = getCloudSupport(did);
      (void)co_await support;
      auto query = getDeviceCloudInfo(did);
      const std::optional<Json> reply = co_await query;
      KQLog::file("info_not_lowPower: " + (reply ? reply->dump() : std::string("null")) + ", " + did, kCloudTag);
      const Json* open = reply ? present(*reply, "isOpen") : nullptr;
      if (!open || textForm(*open) != "true") {
        model->isOpen = false;
      } else {
        model->isOpen = true;
        // Looks at the first character alone: a key starting with 7 means a 7-day cycle, another
        // key 30 days. Without a key, cycleDays and the kept days are left alone.
        if (const Json* key = present(*reply, "key")) cycleV2(*model, did, textForm(*key).rfind('7', 0) == 0);
        if (const Json* expiration = present(*reply, "expirationTime")) {
          model->expirationTime = textForm(*expiration);
          (void)stores::DeviceManager::getInstance().setExpirationTime(did, *model->expirationTime);
          model->diffDay = ruleExpirationText(*model, *model->expirationTime);
          // Follows both cycleV2 and the expiration rule, since it needs isExpiration and must
          // have the last word on the kept days.
          expiredToFour(*model, did);
        }
        const Json* activation = present(*reply, "activation");
        // A missing activation reads as 0; one that is no integer leaves the field without a
        // value.
        model->activation = integerText(activation ? textForm(*activation) : "0");
        if (present(*reply, "AI104_deadline")) model->isSmallModelCloud = true;
        Json addOns = Json::object();
        if (const Json* unite = present(*reply, "AI100_deadline")) addOns["AI100_deadline"] = *unite;
        const std::optional<bool> small = model->isSmallModelCloud;
        aiAddOns(*model, did, addOns, false);
        model->isSmallModelCloud = small;
      }
    }
    // Reached only when there was no pushed entry. AOV is asked for when the ordinary result is
    // not open or has expired, so a valid ordinary package is not replaced.
    if (device && device->supportAovCloud.value() == 1 && (model->isOpen != true || model->isExpiration == true)) {
      auto request = cloud_api::AppWebApi::getInstance()->requestPayAovInfo(did, user->id, user->authKey);
      const Answer answer = co_await request;
      std::printf("info_aov: %d, %s, %s\n", answer.statusCode, masked(answer).c_str(), did.c_str());
      const Json* open = present(answer.data, "isOpen");
      // On failure or a closed answer the model keeps the state found above.
      if (answer.statusCode == 200 && open && textForm(*open) == "true") {
        model->isOpen = true;
        if (const Json* info = present(answer.data, "info"); info && info->is_object()) {
          if (const Json* cycle = present(*info, "cycle")) cycleV1(*model, did, *cycle);
          if (const Json* expiration = present(*info, "expirationTime")) {
            model->expirationTime = textForm(*expiration);
            (void)stores::DeviceManager::getInstance().setExpirationTime(did, *model->expirationTime);
            // With false, 0 whole days left still counts as valid.
            ruleAovExpiration(*model, *model->expirationTime, false);
            expiredToFour(*model, did);
          }
        }
        model->isAovCloud = true;
      }
    }
  } catch (const Malformed& malformed) {
    // Logged and swallowed: the caller sees a partly filled model and no error. Steps that write
    // to the store before the failure are not undone.
    KQLog::file("cloud info of " + did + " not read: " + malformed.what, kCloudTag);
  }
}

QCoro::Task<std::shared_ptr<AovInfoModel>> DeviceCloudState::getDeviceAOVInfoModel(std::string deviceId,
                                                                                  std::optional<bool> hint) {
  using namespace device_cloud_state;  // NOLINT
  // The full build runs first, and its model is returned if it found an AOV package. Otherwise a
  // new model is started, so that the ordinary cloud state does not show up as AOV state.
  auto built = std::make_shared<AovInfoModel>(deviceId);
  auto build = _getDeviceCloudInfoModel(built, deviceId, hint);
  co_await build;
  if (built->isAovCloud == true) co_return built;
  auto answer = std::make_shared<AovInfoModel>(deviceId);
  bool lowPower = false;
  try {
    // The flag just picks the log label below, yet a malformed stored value ends the query with an
    // unfilled answer.
    lowPower = lowPowerOf(deviceId, hint);
  } catch (const Malformed& malformed) {
    KQLog::file("AOV info of " + deviceId + " not read: " + malformed.what, kCloudTag);
    co_return answer;
  }
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return answer;
  auto request = cloud_api::AppWebApi::getInstance()->requestPayAovInfo(deviceId, user->id, user->authKey);
  const Answer reply = co_await request;
  std::printf("%s%d, %s, %s\n", lowPower ? "info_lowPower_aov: " : "info_not_lowPower_aov: ", reply.statusCode,
              masked(reply).c_str(), deviceId.c_str());
  const Json* open = present(reply.data, "isOpen");
  if (reply.statusCode != 200 || !open || textForm(*open) != "true") {
    answer->isOpen = false;
    co_return answer;
  }
  answer->isOpen = true;
  if (const Json* info = present(reply.data, "info"); info && info->is_object()) {
    // Unlike the builder, this path fills the model alone: neither kept days nor the expiration is
    // written to the device store.
    if (const Json* cycle = present(*info, "cycle")) answer->cycleDays = textForm(*cycle);
    if (const Json* expiration = present(*info, "expirationTime")) {
      answer->expirationTime = textForm(*expiration);
      // With true, 0 whole days left is already expired, in contrast to the builder's use of the
      // same rule.
      ruleAovExpiration(*answer, *answer->expirationTime, true);
    }
  }
  co_return answer;
}

QCoro::Task<std::optional<DeviceCloudState::Json>> DeviceCloudState::getDeviceCloudInfo(std::string deviceId) {
  auto request = cloud_api::AppWebApi::getInstance()->getCloudInfo(deviceId);
  const device_cloud_state::Answer answer = co_await request;
  // None stands for a failed request, which the builder treats like a device that is not open.
  if (answer.statusCode != 200) co_return std::nullopt;
  co_return answer.data;
}

QCoro::Task<std::optional<DeviceCloudState::Json>> DeviceCloudState::getLowPowerDeviceCloudInfo(std::string deviceId) {
  auto request = cloud_api::AppWebApi::getInstance()->queryDeviceCloudExpirationTime(deviceId);
  const device_cloud_state::Answer answer = co_await request;
  if (answer.statusCode == 200) co_return answer.data;
  KQLog::file("queryDeviceCloudExpirationTime statusCode: " + std::to_string(answer.statusCode) + ", " + deviceId,
              device_cloud_state::kCloudTag);
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceCloudState::getCloudSupport(std::string deviceId) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto stored = devices.value(deviceId, stores::keys::supportCloud);
  // Both values must be stored to skip the request: a known support flag without an area asks
  // again so that the area gets filled in.
  if (stored && devices.value(deviceId, stores::keys::cloudArea)) co_return *stored;
  auto request = cloud_api::AppWebApi::getInstance()->queryCloudSupport(deviceId);
  const device_cloud_state::Answer answer = co_await request;
  KQLog::file("云存储是否支持 uid" + deviceId + " data" + device_cloud_state::masked(answer), "API");
  // Support is assumed when the service cannot say. The assumption is not stored, so the next call
  // asks again.
  if (answer.statusCode != 200) co_return true;
  const auto* area = config_json::member(answer.data, "area");
  // Before the support check, so an area is kept even when the answer has no usable "isSupport".
  if (area && area->is_string() && !devices.setValue(deviceId, stores::keys::cloudArea, area->get<std::string>()))
    KQLog::file("cloud area not stored", "API");
  const auto* support = config_json::member(answer.data, "isSupport");
  // Only a JSON boolean is accepted; a text "false" falls back to true like a missing member.
  if (!support || !support->is_boolean()) co_return true;
  if (!devices.setValue(deviceId, stores::keys::supportCloud, support->get<bool>()))
    KQLog::file("cloud support not stored", "API");
  co_return support->get<bool>();
}

// Finds the start of the package cycle that covers the present moment, from the stored cycle if it
// still fits, else from the service. Whenever no cycle can be determined, the result is the
// current time.
QCoro::Task<QDateTime> DeviceCloudState::getPayCloudPackageStartTime(std::string deviceId) {
  using device_cloud_state::Json;
  const QDateTime now = core::Clock::instance().now();
  // Taken once, before the request, so the stored cycle and the received ones are measured against
  // the same moment.
  const int64_t reference = now.toSecsSinceEpoch();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto storedStart = devices.value(deviceId, stores::keys::packageStart);
  const auto storedEnd = devices.value(deviceId, stores::keys::packageEnd);
  const auto local = [](int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(Qt::ISODate).toStdString();
  };
  // Both ends are inclusive. Once the stored end has passed, the service is asked again.
  if (storedStart && storedEnd && *storedStart <= reference && reference <= *storedEnd) {
    KQLog::file("云存储套餐信息 缓存 开始: " + local(*storedStart) + ", 结束: " + local(*storedEnd) + ", did:" + deviceId, "API");
    co_return QDateTime::fromSecsSinceEpoch(*storedStart);
  }
  auto request = cloud_api::AppWebApi::getInstance()->getPayCloudPackageInfo(deviceId);
  const device_cloud_state::Answer answer = co_await request;
  KQLog::file("云存储套餐信息 " + device_cloud_state::masked(answer) + " statusCode: " +
                  std::to_string(answer.statusCode) + ", did:" + deviceId,
              "API");
  const Json* cycles = config_json::member(answer.data, "result");
  if (answer.statusCode != 200 || !cycles || !cycles->is_array()) co_return now;
  const auto second = [](const Json& cycle, const char* key) { return config_json::integerOf(cycle, key); };
  for (size_t index = 0; index < cycles->size(); ++index) {
    const Json& cycle = (*cycles)[index];
    const auto start = second(cycle, "startTime");
    // A cycle without a start ends the whole search with the current time, even if a later one
    // would fit; the cycles before it have already been ruled out.
    if (!start) {
      KQLog::file("云存储套餐信息 cycle without startTime, did:" + deviceId, "API");
      co_return now;
    }
    if (*start > reference) continue;
    // Read only for cycles that have begun, so a future one may lack its end without stopping the
    // search.
    const auto end = second(cycle, "endTime");
    if (!end) {
      KQLog::file("云存储套餐信息 cycle without endTime, did:" + deviceId, "API");
      co_return now;
    }
    if (reference > *end) continue;
    int64_t begin = *start;
    if (index > 0) {
      const auto previousStart = second((*cycles)[index - 1], "startTime");
      const auto previousEnd = second((*cycles)[index - 1], "endTime");
      // A renewal counts as one run with the cycle just before it in the list, if the gap is under
      // three days. If that one ended on day 30 and this starts on day 32, the gap is 172800
      // seconds and its start is used; a gap of exactly 259200 does not join. It looks one cycle
      // back, no further.
      if (previousStart && previousEnd && *start - *previousEnd < device_cloud_state::kThreeDays) begin = *previousStart;
    }
    KQLog::file("云存储套餐信息 开始: " + local(begin) + ", 结束: " + local(*end) + ", did:" + deviceId, "API");
    // The joined start is stored, so a later call answered from the store returns the same moment
    // as this one.
    if (!devices.setPackageStart(deviceId, begin) || !devices.setPackageEnd(deviceId, *end))
      KQLog::file("package cycle not stored", "API");
    co_return QDateTime::fromSecsSinceEpoch(begin);
  }
  co_return now;
}

QCoro::Task<bool> DeviceCloudState::controlDeviceCloudSwitch(std::string deviceId, std::string action) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  auto request =
      cloud_api::AppWebApi::getInstance()->controlCloudSwitch(std::to_string(user->id), user->authKey, deviceId, action);
  const device_cloud_state::Answer answer = co_await request;
  std::printf("云视频录像开关: %d, %s, %s, %s\n", answer.statusCode, device_cloud_state::masked(answer).c_str(),
              deviceId.c_str(), action.c_str());
  // False covers both a missing user and a refused request; the caller cannot tell them apart.
  co_return answer.statusCode == 200;
}

}  // namespace model::services
