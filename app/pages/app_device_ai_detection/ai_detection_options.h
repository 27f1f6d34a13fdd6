// The options that belong to one kind of AI detection: the stay times, the off-post
// persons and leave time, the package events and stay time, the fire place, the e-bike
// vehicle type, and the area count of the V2 area and package detections. Each change
// of a legacy rule reads the rule first when it is not held, shows the new value at
// once, rewrites the whole rule and puts the old values back with "设置失败" when the
// camera refuses (AiDetectionSwitches::editLegacyRule).
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>

#include "core/rx.h"
#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

namespace model {
class AIDetectModel;
}

namespace pages {

class AppDeviceAiDetectionLogic;

class AiDetectionOptions {
 public:
  explicit AiDetectionOptions(AppDeviceAiDetectionLogic& logic) : logic_(logic) {}

  QCoro::Task<void> setPersonStayTime(int seconds);
  QCoro::Task<void> setIllegalParkingStayTime(int seconds);
  // Clamped to 1..3.
  QCoro::Task<void> setOffPostPersonCount(int count);
  QCoro::Task<void> setOffPostLeaveTime(int seconds);
  // 0 appear, 1 disappear, any other stay.
  QCoro::Task<void> setPackageSubEnabled(int which, bool enabled);
  QCoro::Task<void> setPackageStayTime(int seconds);
  // 1 outdoor, anything else indoor.
  QCoro::Task<void> setFirePlace(int place);
  // Clamped to 0..2; nothing when the camera reports no vehicle type.
  QCoro::Task<void> setElectricVehicleType(int type);
  // 30..3600; otherwise the snack "可设置30~3600秒" and false.
  static bool _validateSeconds(int seconds);
  // 1 for the V2 package and area entries while a device is selected, else 0.
  int v2AreaCount(const DesktopAiDetectionItem& item) const;

 private:
  // Sets one whole-number member of the type's rule (of class Rule) with detailSaving
  // raised; the rule is read first, and with `seconds` a value outside 30..3600 is
  // refused before anything is sent.
  template <typename Rule>
  QCoro::Task<void> setMember(model::AiType type, core::Rx<int64_t> Rule::*member, int64_t value, bool seconds);

  AppDeviceAiDetectionLogic& logic_;
};

}  // namespace pages
