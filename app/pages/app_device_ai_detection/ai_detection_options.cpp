#include "pages/app_device_ai_detection/ai_detection_options.h"

#include <algorithm>

#include "core/coro.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/ai_detection_rows.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

using model::AiType;

bool AiDetectionOptions::_validateSeconds(int seconds) {
  if (seconds >= ai_detection_rows::kMinSeconds && seconds <= ai_detection_rows::kMaxSeconds) return true;
  widgets::showGetSnackBar(shell::trKey("可设置30~3600秒"));
  return false;
}

int AiDetectionOptions::v2AreaCount(const DesktopAiDetectionItem& item) const {
  if (!logic_.currentDevice()) return 0;
  return item.kind == DesktopAiDetectionKind::v2Package || item.kind == DesktopAiDetectionKind::v2Area ? 1 : 0;
}

template <typename Rule>
QCoro::Task<void> AiDetectionOptions::setMember(AiType type, core::Rx<int64_t> Rule::*member, int64_t value,
                                                bool seconds) {
  auto self = core::guard(&logic_);
  const auto device = logic_.currentDevice();
  if (!device) co_return;
  const bool held = co_await logic_._ensureLegacyModelLoaded(device, type);
  CORE_GUARD_OR_RETURN(self);
  if (!held) co_return;
  if (seconds && !_validateSeconds(static_cast<int>(value))) co_return;
  AiDetectionSwitches::LegacyEdit edit = [member, value](model::AIDetectModel& rule) -> std::function<void()> {
    auto* typed = dynamic_cast<Rule*>(&rule);
    if (!typed) return {};
    core::Rx<int64_t>& field = typed->*member;
    const int64_t old = field.value();
    field.set(value);
    return [&field, old] { field.set(old); };
  };
  auto change = logic_.switches().editLegacyRule(type, std::nullopt, std::move(edit));
  (void)co_await std::move(change);
}

QCoro::Task<void> AiDetectionOptions::setPersonStayTime(int seconds) {
  co_await setMember(AiType::personStay, &model::PersonStayModel::staytime, seconds, true);
}

QCoro::Task<void> AiDetectionOptions::setIllegalParkingStayTime(int seconds) {
  co_await setMember(AiType::illegalParking, &model::IllegalParkingModel::staytime, seconds, true);
}

QCoro::Task<void> AiDetectionOptions::setOffPostPersonCount(int count) {
  co_await setMember(AiType::offPostMonitor, &model::OffPostMonitorModel::sumperson, std::clamp(count, 1, 3), false);
}

QCoro::Task<void> AiDetectionOptions::setOffPostLeaveTime(int seconds) {
  co_await setMember(AiType::offPostMonitor, &model::OffPostMonitorModel::leavetime, seconds, true);
}

QCoro::Task<void> AiDetectionOptions::setPackageStayTime(int seconds) {
  co_await setMember(AiType::packageDetect, &model::PackageDetectModel::stayTime, seconds, true);
}

QCoro::Task<void> AiDetectionOptions::setFirePlace(int place) {
  co_await setMember(AiType::fireSmokeDetect, &model::FireSmokeDetectModel::firePlace, place == 1 ? 1 : 0, false);
}

QCoro::Task<void> AiDetectionOptions::setPackageSubEnabled(int which, bool enabled) {
  AiDetectionSwitches::LegacyEdit edit = [which, enabled](model::AIDetectModel& rule) -> std::function<void()> {
    auto* package = dynamic_cast<model::PackageDetectModel*>(&rule);
    if (!package) return {};
    const int64_t appear = package->appearEnable.value();
    const int64_t disappear = package->disappearEnable.value();
    const int64_t stay = package->stayEnable.value();
    core::Rx<int64_t>& chosen = which == 0   ? package->appearEnable
                                : which == 1 ? package->disappearEnable
                                             : package->stayEnable;
    chosen.set(enabled ? 1 : 0);
    return [package, appear, disappear, stay] {
      package->appearEnable.set(appear);
      package->disappearEnable.set(disappear);
      package->stayEnable.set(stay);
    };
  };
  auto change = logic_.switches().editLegacyRule(AiType::packageDetect, std::nullopt, std::move(edit));
  (void)co_await std::move(change);
}

QCoro::Task<void> AiDetectionOptions::setElectricVehicleType(int type) {
  auto self = core::guard(&logic_);
  const auto device = logic_.currentDevice();
  if (!device) co_return;
  const bool held = co_await logic_._ensureLegacyModelLoaded(device, AiType::electricBicycleDetect);
  CORE_GUARD_OR_RETURN(self);
  const auto rule = std::dynamic_pointer_cast<model::ElectricBicycleDetectModel>(
      logic_._legacyModelForType(device, AiType::electricBicycleDetect));
  if (!held || !rule || !rule->vehicleType.value()) co_return;
  const int64_t value = std::clamp(type, 0, 2);
  AiDetectionSwitches::LegacyEdit edit = [value](model::AIDetectModel& held) -> std::function<void()> {
    auto* bike = dynamic_cast<model::ElectricBicycleDetectModel*>(&held);
    if (!bike) return {};
    const std::optional<int64_t> old = bike->vehicleType.value();
    bike->vehicleType.set(value);
    return [bike, old] { bike->vehicleType.set(old); };
  };
  auto change = logic_.switches().editLegacyRule(AiType::electricBicycleDetect, std::nullopt, std::move(edit));
  (void)co_await std::move(change);
}

}  // namespace pages
