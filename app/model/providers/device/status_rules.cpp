// The status table's row rules: number reading, bit fields and the special rows.
#include "model/providers/device/status_rules.h"

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/factory_command.h"
#include "device/records/param_result.h"
#include "logging/kq_log.h"
#include "model/providers/device/device_provider.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_info.h"

namespace model::status_table {

// Clips the text to its first 32 characters, so a long reply value cannot flood the log line.
void logBadNumber(int row, const StatusContext& c, const std::string& text) {
  KQLog::file("status row " + std::to_string(row) + " of " + c.sid + " is not a number: " + text.substr(0, 32), "P2P");
}

// The int! rule: the integer, or none (logged) when a present text is not one.
std::optional<int64_t> strict(int row, const StatusContext& c, const Text& text) {
  // An absent text leaves before the parse and is not logged. The caller gets none for both an
  // absent and an unreadable text.
  if (!text) return std::nullopt;
  const auto n = device::parseWholeNumber(*text);
  if (!n) logBadNumber(row, c, *text);
  return n;
}

// Exact text match: an absent text, "01" or " 1" all give false.
bool isOne(const Text& text) { return text == Text("1"); }
std::string oneZero(bool on) { return on ? "1" : "0"; }

// Gives null when the session is not a CameraDevice, so check the result before use. The pointer
// does not own the session.
device::CameraDevice* cameraOf(StatusContext& c) { return dynamic_cast<device::CameraDevice*>(&c.session); }

// Bit 2 is inverted and written on each call, while the other bits only raise their flag and never
// clear it. For h = 14 (8 + 4 + 2), alarmType becomes 0, haveSiren and haveWhiteLight become true,
// and the other two flags keep their values.
void hardwareBits(DeviceModel& m, int64_t h) {
  m.alarmType.set((h & 2) ? 0 : 1);
  if (h & 8) m.haveSiren.set(true);
  if (h & 4) m.haveWhiteLight.set(true);
  if (h & 512) m.haveRedBlueLight.set(true);
  if (h & 32) m.haveLaser.set(true);
}

// Flags are only raised; a cleared bit leaves its field as it was. Bits = 5 sets
// isSupportAreaIntrusion and isSupportIllegalParking.
void aiDetectBits(DeviceModel& m, int64_t bits) {
  static const std::pair<int64_t, core::Rx<bool> DeviceModel::*> flags[] = {
      {1, &DeviceModel::isSupportAreaIntrusion},   {2, &DeviceModel::isSupportPersonStay},
      {4, &DeviceModel::isSupportIllegalParking},  {8, &DeviceModel::isSupportCrossBorder},
      {16, &DeviceModel::isSupportOffPostMonitor}, {32, &DeviceModel::isSupportCarRetrograde},
      {64, &DeviceModel::isSupportPackageDetect},  {128, &DeviceModel::isSupportFireSmokeDetect}};
  for (const auto& [bit, flag] : flags)
    if (bits & bit) (m.*flag).set(true);
}

// The factory query for cloud support (row 29).
QCoro::Task<void> askCloudSupport(std::shared_ptr<device::CameraDevice> session, std::shared_ptr<DeviceModel> model) {
  // Both parameters are shared pointers taken by value, so the coroutine keeps the session and
  // model alive across the wait.
  auto* factory = session->layer<device::FactoryCommand>();
  if (!factory) co_return;
  auto query = factory->getFactory();
  const std::shared_ptr<const device::FactoryResult> result = co_await query;
  if (!result) co_return;
  // A result without the field counts as 0. A value of 1 is stored as "1" yet leaves
  // isSupportCloud false, which needs at least 2.
  const int64_t cloud = numberOrZero(result->support_cloud_storage ? result->support_cloud_storage : Text("0"));
  (void)stores::DeviceManager::getInstance().setSupportCloud(session->id, std::to_string(cloud));
  model->isSupportCloud.set(cloud >= 2);
}

// The region rule for bird recognition (row 112).
void birdRegion(StatusContext& c) {
  const Text country = c.devices.getUserSelectedCountryCode();
  const Text region = c.devices.getRegionByCode();
  // Reads the model field that lowPowerRule sets, so that value must be in place before this rule
  // runs.
  if (c.model->isSupportLowPower.value() != std::optional<bool>(true)) return;
  // One match is enough: either country code, or the region alone.
  if (country != Text("840") && country != Text("124") && region != Text("4")) return;
  const Text& text = c.reply.support_bird_recognition;
  if (!text) return;
  const auto q = number(text);
  // Other values leave isSupportBirdDetect untouched, but q is still stored at the end.
  if (q == 1) {
    c.model->isSupportBirdDetect.set(true);
    // The first bird-capable reply of a device asks the cloud for the switch once.
    const bool firstTime = !c.devices.getBirdRecognitionFirstValue(c.sid).has_value();
    (void)c.devices.setBirdRecognitionFirstValue(c.sid);
    if (firstTime && c.model->birdDetectModelFunctionStatus.value() != 0)
      withSettings([&](IDeviceSettingProvider& s) { core::launch(s.getAiBirdDetect(c.model), "getAiBirdDetect"); });
  }
  (void)c.devices.setSupportBirdRecognition(c.sid, q);
}

void lowPowerRule(StatusContext& c) {
  // An absent field reads as 0 and so takes the same path as a reply of "0".
  const int64_t n = numberOrZero(c.reply.support_low_power ? c.reply.support_low_power : Text("0"));
  if (n >= 1) {
    c.model->isSupportLowPower.set(true);
    return;
  }
  // A stored "1" outranks a zero or absent reply: the model keeps its value and no wake-up update
  // starts.
  if (c.devices.getSupportLowpower(c.mid()) != Text("1")) {
    c.model->isSupportLowPower.set(false);
    core::launch(c.provider.updateAutoWakeup(c.model), "updateAutoWakeup");
  }
  // Reached only when the reply is below 1; it overrides even a stored "1" for this type.
  if (c.model->data && c.model->data->type() == "NVR") c.model->isSupportLowPower.set(false);
}

void multiSensorRule(StatusContext& c) {
  const Text& t = c.reply.support_mutil_sensor_stream;
  if (!t) return;
  DeviceModel& m = *c.model;
  (void)c.devices.setCacheDeviceChannelSensorStream(c.mid(), t);
  const int64_t stream = numberOrZero(t);
  // Streams 1 and 2 share code 1; other values start as their own code and may be replaced below.
  int64_t code = (stream == 1 || stream == 2) ? 1 : stream;
  if (const Text& split = c.reply.splitScreen) {
    const int64_t s = numberOrZero(split);
    if (s == 1) code = *t == "3" ? 4 : 3;
    if (s == 2) code = 4;
    int64_t v = s;
    const Text& sensors = c.reply.dev_sensor_num;
    // Stream "3", split 1 and two sensors: code goes from 3 to 4, then to 5 here, with v = 1.
    // Stream "4", split 1 and two sensors fails this test, so the next branch gives code 4 and v =
    // 0.
    if (s == 1 && ((*t == "3" && sensors == Text("2")) || (*t == "4" && sensors == Text("3")))) {
      code = 5;
      v = 1;
    } else if (*t == "4") {
      code = 4;
      v = 0;
    }
    m.splitScreen.set(v);
    (void)c.devices.setSupportSplitScreen(c.mid(), v);
  }
  const bool binocularMulti = isOne(c.reply.support_binocular_mutil);
  if (*t == "3" && binocularMulti) {
    m.supportThreeSensorBinocular.set(true);
    (void)c.devices.setSupportThreeSensorBinocular(c.mid());
  }
  // This case returns early, skipping the 5d override and the unconditional write below. It fills
  // the model only when its value is 0, and the store only when it holds nothing and code is not
  // 0.
  if (*t == "4" && binocularMulti) {
    if (m.supportMutilSensorStream.value() == 0) {
      // Replaces the code worked out from the split screen.
      code = isOne(c.reply.support_three_screens) ? 3 : 4;
      m.supportMutilSensorStream.set(code);
    }
    if (!c.devices.getSupportMutilSensorStream(c.mid()) && code != 0)
      (void)c.devices.setSupportMutilSensorStream(c.mid(), code);
    return;
  }
  // A stored 1 forces code 5, whatever the reply gave.
  if (c.devices.getSupport5dVirtual(c.mid()) == 1) {
    code = 5;
    m.support5dVirtual.set(1);
  }
  m.supportMutilSensorStream.set(code);
  (void)c.devices.setSupportMutilSensorStream(c.mid(), code);
}

void chipRule(StatusContext& c) {
  const Text& ic = c.reply.IcType;
  if (!ic) return;
  DeviceModel& m = *c.model;
  // The prefix also covers "BK2" and "BK3", while bkType needs an exact match: "BK7" would set
  // isBK and leave bkType alone.
  if (ic->starts_with("BK")) m.isBK.set(true);
  if (*ic == "BK") m.bkType.set(BKType::bk);
  if (*ic == "BK2") {
    m.isCustomizeK386.set(true);
    m.bkType.set(BKType::bk2);
  }
  if (*ic == "BK3") m.bkType.set(BKType::bk3);
  if (*ic == "RJ407") m.isRJ.set(true);
  (void)c.devices.setSupportBK(c.sid, m.isBK.value());
  (void)c.devices.setSupportBK2(c.sid, m.isCustomizeK386.value());
  (void)c.devices.setICType(c.sid, ic);
  // A BK camera seen for the first time has its automatic wake-up switched off once.
  if (!c.devices.getAutoWakeUpFlag(c.sid) && m.isBK.value()) {
    (void)c.devices.setAutoWakeUpFlag(c.sid, false);
    // Set before the launch, because the update is handed this same model.
    m.isAutoWakeUp.set(false);
    withSettings(
        [&](IDeviceSettingProvider& s) { core::launch(s.updateDeviceInfo(c.model, "autoWakeup"), "updateDeviceInfo"); });
  }
}

// The first value divided by the other as a real number; none for a zero divisor.
std::optional<double> ratio(int64_t top, int64_t bottom) {
  if (bottom == 0) return std::nullopt;
  // Both sides are converted first to keep the fraction: 3 over 2 gives 1.5, not 1.
  return static_cast<double>(top) / static_cast<double>(bottom);
}

}  // namespace model::status_table
