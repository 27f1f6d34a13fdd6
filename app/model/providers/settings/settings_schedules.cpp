// DeviceSettingProvider: schedules: the plan records of recording, alarms, privacy,
// working mode, AOV, AI kinds and cruise. Readers decode the record the command object
// kept (plan_record_reader.h) and publish it on the model; writers forward the page's
// words unchanged and record the enable value.
#include <QCoroTask>

#include "device/commands/control/ptz_command.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_detect.h"
#include "device/commands/detect/fire_smoke_command.h"
#include "device/commands/detect/plan_command.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/plan_record_reader.h"
#include "model/providers/settings/setting_call.h"
#include "model/providers/settings/settings_family_helpers.h"
#include "model/view_model/ai_type.h"

namespace model {

namespace settings_schedules {

using settings::PlanReadRules;
using settings::PlanRecordRead;
using PlanList = core::RxList<std::shared_ptr<PlanModel>>;
using PlanResult = core::Result<PlanRecordRead>;

// Clear the list, set the enable and the flag, then add the entries.
template <typename Enable, typename Flag>
void publish(const PlanRecordRead& read, PlanList& list, Enable* enable, Flag* hasPlan) {
  list.clear();
  if (enable) enable->set(read.enable);
  // The flag follows the entries and not the enable: a record with enable 1 and no entries gives
  // enable 1 and a false flag.
  if (hasPlan) hasPlan->set(!read.entries.empty());
  list.assign(read.entries);
}

// False with a log line for a malformed record.
bool decoded(const PlanResult& read, const char* operation, const std::string& deviceId) {
  if (read.ok()) return true;
  KQLog::warn(std::string(operation) + " of " + deviceId + ": " + read.errorMessage);
  return false;
}

// Points into the command object without copying, so the result is valid only while that object
// keeps the record.
const device::ReplyMap* recordOf(const std::optional<device::ReplyMap>& kept) { return kept ? &*kept : nullptr; }

// The page's values as numbers; none (logged) when one is not a whole number.
template <typename Int = int64_t>
std::optional<std::vector<Int>> numbersOf(const JsonList& list, const char* operation) {
  // All or nothing: one bad value drops the whole list, so a shortened plan is never sent. An
  // empty list gives an empty vector, which callers must not confuse with none.
  std::vector<Int> numbers;
  for (const auto& item : list) {
    // Refuses fractions and also text: 20.5 and "20" both end the conversion.
    if (!item.is_number_integer()) {
      KQLog::warn(std::string(operation) + ": a plan value is not a whole number; nothing sent");
      return std::nullopt;
    }
    numbers.push_back(static_cast<Int>(item.get<int64_t>()));
  }
  return numbers;
}

// The session's family object after a successful command; null when it went away.
template <typename Family>
Family* familyAfter(const DeviceModel& model) {
  // Looks the device up again because it may have gone while the command was awaited. The pointer
  // is not owned; callers use it before any further co_await.
  auto ref = settings::deviceOf(model);
  return ref ? settings::familyOf<Family>(*ref->session) : nullptr;
}

// The kind's plan state on the model; no list for kinds without a record of their own.
struct AiPlanPlace {
  // Also the mark for a supported kind: do_getAiMotionAlarmPlan tests list and then follows record
  // without a test, so a kind that sets list must set record as well.
  PlanList* list = nullptr;
  core::Rx<int64_t>* enable = nullptr;
  core::Rx<bool>* hasPlan = nullptr;
  // Separate from hasPlan because the fire flag is an optional bool on the model. Each supported
  // kind sets one of the two pointers.
  core::Rx<std::optional<bool>>* hasFirePlan = nullptr;
  // A member pointer, not an address, so it can be applied to the AiDetect object fetched after
  // the await.
  std::optional<device::ReplyMap> device::AiDetect::*record = nullptr;
};

AiPlanPlace placeOf(DeviceModel& m, AiType type) {
  using D = device::AiDetect;
  switch (type) {
    case AiType::areaIntrusion:
      return {&m.actionPlansAreaIntrusion, &m.areaIntrusionPlanEnable, &m.hasAreaIntrusionPlan, nullptr,
              &D::areaIntrusionPlanData};
    case AiType::personStay:
      return {&m.actionPlansPersonStay, &m.personStayPlanEnable, &m.hasPersonStayPlan, nullptr, &D::personStayPlanData};
    case AiType::illegalParking:
      return {&m.actionPlansIllegalParking, &m.illegalParkingPlanEnable, &m.hasIllegalParkingPlan, nullptr,
              &D::illegalParkingPlanData};
    case AiType::crossBorder:
      return {&m.actionPlansCrossBorder, &m.crossBorderPlanEnable, &m.hasCrossBorderPlan, nullptr, &D::crossBorderPlanData};
    case AiType::offPostMonitor:
      return {&m.actionPlansOffPostMonitor, &m.offPostMonitorPlanEnable, &m.hasOffPostMonitorPlan, nullptr,
              &D::offPostMonitorPlanData};
    case AiType::carRetrograde:
      return {&m.actionPlansCarRetrograde, &m.carRetrogradePlanEnable, &m.hasCarRetrogradePlan, nullptr,
              &D::carRetrogradePlanData};
    case AiType::packageDetect:
      return {&m.actionPlansPackageDetect, &m.packageDetectPlanEnable, &m.hasPackageDetectPlan, nullptr,
              &D::packageDetectPlanData};
    case AiType::fireSmokeDetect:
      // These are the same model fields that do_getFireSmokePlan fills from its own command, so
      // whichever read finishes last determines them.
      return {&m.actionFirePlans, &m.fire_plan_enable, nullptr, &m.has_fire_plan, &D::firePlanData};
    case AiType::electricBicycleDetect:
      // There is no enable field for this kind; the reader skips the null pointer and the record's
      // enable value is not published.
      return {&m.actionPlansElectricBicycle, nullptr, &m.hasElectricBicyclePlan, nullptr, &D::electricBicyclePlanData};
    default:
      return {};
  }
}


}  // namespace settings_schedules


using namespace settings_schedules;

// ---- readers ----

namespace settings_schedules {

// Sends the read; on success decodes the kept record with `decode(family)` and hands
// it to `apply(read, model)`.
template <typename Family, typename Send, typename Decode, typename Apply>
QCoro::Task<bool> readPlan(ModelPtr model, const char* operation, Send send, Decode decode, Apply apply) {
  // A lambda that captures a std::string or a vector is refused at compile time, while integers
  // and plain pointers pass. The check covers decode and apply, not send.
  static_assert(std::is_trivially_destructible_v<Decode> && std::is_trivially_destructible_v<Apply>,
                "capture only trivially destructible values");
  auto pending = settings::callFamily<Family>(model, send);
  if (!co_await std::move(pending)) co_return false;
  // The reply is kept on the family object, so it has to be fetched again here; a device that left
  // in the meantime makes the read fail.
  Family* family = familyAfter<Family>(*model);
  if (!family) co_return false;
  const PlanResult read = decode(*family);
  // A malformed record ends the read before apply, so the model keeps the complete plan of an
  // earlier read instead of a half-filled one.
  if (!decoded(read, operation, model->id)) co_return false;
  apply(*read.value, *model);
  co_return true;
}

}  // namespace settings_schedules

QCoro::Task<bool> DeviceSettingProvider::do_getMotionAlarmPlan(ModelPtr model) {
  auto pending = readPlan<device::PlanCommand>(
      model, "getMotionAlarmPlan", [](device::PlanCommand& plans) { return plans.getMotionAlarmPlan(); },
      [](device::PlanCommand& plans) {
        // The alarm plan relaxes the missing-word rule, which the two recording plans below leave
        // at its default.
        return settings::readPlanRecord(recordOf(plans.motionAlarmPlanData), "motion_push_enable", "motion_push_plan",
                                        {.missingWordFails = false});
      },
      [](const PlanRecordRead& read, DeviceModel& m) { publish(read, m.actionPlans, &m.motionPushEnable, &m.has_Alarm_plan); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getReocrdPlan(ModelPtr model) {
  // The card recording plan has a list of its own, so that a page saving it never
  // writes the alarm plan's entries (or the reverse).
  auto pending = readPlan<device::PlanCommand>(
      model, "getReocrdPlan", [](device::PlanCommand& plans) { return plans.getReocrdPlan(); },
      [](device::PlanCommand& plans) {
        // The key names must match the record's own words, the enable first and then the prefix of
        // the entries.
        return settings::readPlanRecord(recordOf(plans.realTimeRecordPlanData), "record_plan_enable", "record_plan", {});
      },
      [](const PlanRecordRead& read, DeviceModel& m) {
        publish(read, m.actionCardRecordPlans, &m.recordPlanEnable, &m.has_record_plan);
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getDetectionReocrdPlan(ModelPtr model) {
  auto pending = readPlan<device::PlanCommand>(
      model, "getDetectionReocrdPlan", [](device::PlanCommand& plans) { return plans.getDetectionReocrdPlan(); },
      [](device::PlanCommand& plans) {
        return settings::readPlanRecord(recordOf(plans.detectionRecordPlanData), "motion_record_enable",
                                        "motion_record_plan", {});
      },
      [](const PlanRecordRead& read, DeviceModel& m) {
        // The cast is needed because the Flag type of publish cannot be deduced from a bare
        // nullptr. The null value means that no flag is set for this plan.
        publish(read, m.actionRecordPlans, &m.motionRecordPlanEnable, static_cast<core::Rx<bool>*>(nullptr));
      });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getPrivacyPlan(ModelPtr model) {
  auto pending = readPlan<device::PrivacyPositionCommand>(
      model, "getPrivacyPlan", [](device::PrivacyPositionCommand& privacy) { return privacy.getPrivacyPlan(); },
      [](device::PrivacyPositionCommand& privacy) {
        // The privacy plan asks for two checks beyond the defaults, one on its words and one on
        // its enable value.
        return settings::readPlanRecord(recordOf(privacy.privacyPlanData), "privacy_plan_enable", "privacy_plan",
                                        {.badWordFails = true, .badEnableFails = true});
      },
      [](const PlanRecordRead& read, DeviceModel& m) {
        publish(read, m.actionPrivacyPlans, &m.privacy_plan_enable, &m.has_privacy_plan);
      });
  co_return co_await std::move(pending);
}

// The Json argument is unnamed and has no influence on the request.
QCoro::Task<bool> DeviceSettingProvider::do_getFireSmokePlan(ModelPtr model, Json) {
  auto pending = readPlan<device::FireSmokeCommand>(
      model, "getFireSmokePlan", [](device::FireSmokeCommand& fire) { return fire.getFireSmokePlan(); },
      [](device::FireSmokeCommand& fire) {
        return settings::readPlanRecord(recordOf(fire.firePlanData), "fire_plan_enable", "fire_plan", {.badWordFails = true});
      },
      [](const PlanRecordRead& read, DeviceModel& m) { publish(read, m.actionFirePlans, &m.fire_plan_enable, &m.has_fire_plan); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getPresetCruisePlan(ModelPtr model) {
  auto pending = readPlan<device::PresetCruiseCommand>(
      model, "getPresetCruisePlan", [](device::PresetCruiseCommand& cruise) { return cruise.getPresetCruisePlan(); },
      [](device::PresetCruiseCommand& cruise) {
        // The enable key is empty because the cruise plan's enable does not come from the record;
        // it is filled in on the next line from a field of the command.
        auto read = settings::readPlanRecord(recordOf(cruise.presetCruisePlanData), "", "preset_cruise_plan",
                                             {.missingWordFails = false});
        // The value exists only after a successful decode, hence the test. A command without an
        // enable counts as 0.
        if (read.ok()) read.value->enable = cruise.presetCruisePlanEnable.value_or(0);
        return read;
      },
      [](const PlanRecordRead& read, DeviceModel& m) {
        // Done by hand instead of through publish: there is no flag, and the enable is set after
        // the entries rather than before them.
        m.actionPresetCruisePlans.clear();
        m.actionPresetCruisePlans.assign(read.entries);
        m.presetCruisePlanEnable.set(read.enable);
      });
  co_return co_await std::move(pending);
}

// Publishes the enable value alone; the plan's entries are not read into a list.
QCoro::Task<bool> DeviceSettingProvider::do_getAovRecordPlan(ModelPtr model) {
  auto pending = settings::callFamily<device::PlanCommand>(
          model, [](device::PlanCommand& plans) { return plans.getAovRecordPlan(); });
  if (!co_await std::move(pending))
    co_return false;
  auto* plans = familyAfter<device::PlanCommand>(*model);
  if (!plans) co_return false;
  // No record at all is a valid answer and means 0, whereas a record without the enable key,
  // handled below, is a failure that leaves the model as it was.
  if (!plans->aovRecordPlanData) {
    model->aovRecordPlanEnable.set(0);
    co_return true;
  }
  // The card recording plan uses the same key name, but this lookup is in the AOV plan's own
  // record.
  const auto* enable = plans->aovRecordPlanData->find("record_plan_enable");
  if (!enable) {
    KQLog::warn("getAovRecordPlan of " + model->id + ": the record lacks \"record_plan_enable\"");
    co_return false;
  }
  model->aovRecordPlanEnable.set(device::parseWholeNumber(*enable));
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_getWorkModePlan(ModelPtr model) {
  auto pending = settings::callFamily<device::PlanCommand>(
          model, [](device::PlanCommand& plans) { return plans.getWorkModePlan(); });
  if (!co_await std::move(pending))
    co_return false;
  auto* plans = familyAfter<device::PlanCommand>(*model);
  // A missing record fails here, unlike in the AOV read, and the earlier plan stays on the model.
  if (!plans || !plans->workModePlanData) co_return false;
  const auto read = settings::readWorkModeRecord(*plans->workModePlanData);
  if (!decoded(read, "getWorkModePlan", model->id)) co_return false;
  // The same order as in publish: clear, set the enable, then add the entries.
  model->actionPlansWorkMode.clear();
  model->modeSwitchPlanEnable.set(read.value->enable);
  model->actionPlansWorkMode.assign(read.value->entries);
  co_return true;
}

// Works for all AI kinds: aiTypeRow gives the plan code to request and the key prefix, and placeOf
// gives the model fields and the kept record. A new kind with a plan of its own needs an entry in
// both.
QCoro::Task<bool> DeviceSettingProvider::do_getAiMotionAlarmPlan(ModelPtr model, AiType type) {
  auto* ai = settings::aiDetectOf(*model);
  if (!ai) co_return false;
  const auto row = aiTypeRow(type);
  const bool ok = co_await ai->getAiDetectPlan(row.planCode);
  if (!ok) co_return false;
  // The pointer from before the await may be stale, so it is fetched again before the record is
  // read.
  ai = settings::aiDetectOf(*model);
  const auto place = placeOf(*model, type);
  // Kinds without a record of their own (the bird detection ...) store nothing.
  if (!ai || !place.list) co_return ok;
  // Both keys grow from one prefix: a prefix of "fire" would give "fire_plan_enable" and
  // "fire_plan".
  const auto enableKey = std::string(row.recordPrefix) + "_plan_enable";
  const auto planPrefix = std::string(row.recordPrefix) + "_plan";
  const auto read = settings::readPlanRecord(recordOf((*ai).*(place.record)), enableKey, planPrefix, {});
  if (!decoded(read, "getAiMotionAlarmPlan", model->id)) co_return false;
  place.list->clear();
  // Each pointer is tested because no kind has all of them; the electric bicycle lacks an enable,
  // and the fire plan uses the optional flag.
  if (place.enable) place.enable->set(read.value->enable);
  if (place.hasPlan) place.hasPlan->set(!read.value->entries.empty());
  if (place.hasFirePlan) place.hasFirePlan->set(!read.value->entries.empty());
  place.list->assign(read.value->entries);
  co_return true;
}

// ---- writers ----

QCoro::Task<bool> DeviceSettingProvider::do_setMotionAlarmPlan(ModelPtr model, IntList planWords, int64_t value) {
  // The lambda holds a pointer to planWords instead of a copy. That is valid because a by-value
  // parameter lives in the coroutine's frame until the method ends, and the command is awaited
  // before then.
  auto pending = settings::callFamily<device::PlanCommand>(
      model,
      [words = &planWords, value](device::PlanCommand& plans) { return plans.setMotionAlarmPlan(static_cast<int>(value), *words); },
      [value](device::PlanCommand&, DeviceModel& m) { m.motionPushEnable.set(value); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setReocrdPlan(ModelPtr model, IntList planWords, int64_t value) {
  auto pending = settings::callFamily<device::PlanCommand>(
      model, [words = &planWords, value](device::PlanCommand& plans) { return plans.setReocrdPlan(static_cast<int>(value), *words); },
      [value](device::PlanCommand&, DeviceModel& m) { m.recordPlanEnable.set(value); });
  co_return co_await std::move(pending);
}

// Changes motionRecordPlanEnable and not recordPlanEnable, since the two recording plans are kept
// apart on the model.
QCoro::Task<bool> DeviceSettingProvider::do_setDetectionReocrdPlan(ModelPtr model, IntList planWords, int64_t value) {
  auto pending = settings::callFamily<device::PlanCommand>(
      model,
      [words = &planWords, value](device::PlanCommand& plans) {
        return plans.setDetectionReocrdPlan(static_cast<int>(value), *words);
      },
      [value](device::PlanCommand&, DeviceModel& m) { m.motionRecordPlanEnable.set(value); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setPrivacyPlan(ModelPtr model, IntList planWords, int64_t value) {
  // This command takes its words as int, so they are copied into a local vector. It must be
  // declared before the request, since the lambda points at it until the await is over.
  std::vector<int> words(planWords.begin(), planWords.end());
  auto pending = settings::callFamily<device::PrivacyPositionCommand>(
      model,
      [words = &words, value](device::PrivacyPositionCommand& privacy) { return privacy.setPrivacyPlan(static_cast<int>(value), *words); },
      [value](device::PrivacyPositionCommand&, DeviceModel& m) { m.privacy_plan_enable.set(value); });
  co_return co_await std::move(pending);
}

// Takes three lists from the page: a holds the plan words, b the mode types and c the intervals.
QCoro::Task<bool> DeviceSettingProvider::do_setWorkModePlan(ModelPtr model, JsonList a, JsonList b, JsonList c, int64_t value) {
  const auto plans = numbersOf(a, "setWorkModePlan");
  const auto modeTypes = numbersOf(b, "setWorkModePlan");
  const auto intervals = numbersOf(c, "setWorkModePlan");
  // All three lists are converted first, so a bad value in one of them stops the command before
  // anything is sent.
  if (!plans || !modeTypes || !intervals) co_return false;
  auto pending = settings::callFamily<device::PlanCommand>(
      model,
      [plans = &*plans, modeTypes = &*modeTypes, intervals = &*intervals, value](device::PlanCommand& family) {
        // The order differs from the page's: the mode types go before the plans. All three vectors
        // have the same type, so the compiler would not notice a swap.
        return family.setWorkModePlan(static_cast<int>(value), *modeTypes, *plans, *intervals);
      },
      [value](device::PlanCommand&, DeviceModel& m) { m.modeSwitchPlanEnable.set(value); });
  co_return co_await std::move(pending);
}

// The page supplies no enable value here, and the copier publishes 0, the number the reader also
// uses when there is no record.
QCoro::Task<bool> DeviceSettingProvider::do_setAovRecordPlan(ModelPtr model, JsonList plans, Json) {
  const auto words = numbersOf(plans, "setAovRecordPlan");
  if (!words) co_return false;
  auto pending = settings::callFamily<device::PlanCommand>(
      model, [words = &*words](device::PlanCommand& family) { return family.setAovRecordPlan(*words); },
      [](device::PlanCommand&, DeviceModel& m) { m.aovRecordPlanEnable.set(0); });
  co_return co_await std::move(pending);
}

// Converts to int, not to the int64_t default of numbersOf. Nothing is copied to the model, so the
// list and the enable change with the next do_getPresetCruisePlan.
QCoro::Task<bool> DeviceSettingProvider::do_setPresetCruisePlan(ModelPtr model, JsonList plans, Json) {
  const auto words = numbersOf<int>(plans, "setPresetCruisePlan");
  if (!words) co_return false;
  auto pending = settings::callFamily<device::PresetCruiseCommand>(
      model, [words = &*words](device::PresetCruiseCommand& cruise) { return cruise.setPresetCruisePlan(*words); });
  co_return co_await std::move(pending);
}

// Sends straight through the AiDetect object rather than through callFamily, and leaves the model
// untouched; do_getAiMotionAlarmPlan has to run for the new plan to appear there.
QCoro::Task<bool> DeviceSettingProvider::do_setAiMotionAlarmPlan(ModelPtr model, AiType type, JsonList plans, Json) {
  const auto words = numbersOf(plans, "setAiMotionAlarmPlan");
  if (!words) co_return false;
  // Fetched after the conversion and used at once, so no await lies between the lookup and the
  // call.
  auto* ai = settings::aiDetectOf(*model);
  if (!ai) co_return false;
  co_return co_await ai->configAiDetectPlan(aiTypeRow(type).planCode, *words);
}

}  // namespace model
