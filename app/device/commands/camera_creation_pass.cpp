// The creation pass: one row per feature slot test, in the order the pass runs them.
#include <memory>

#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/control/control_features.h"
#include "device/commands/detect/fire_smoke_command.h"
#include "device/commands/detect/vehicle_detection_command.h"
#include "device/commands/light_commands.h"
#include "device/commands/record_command.h"
#include "device/device_cgi_manager.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"

namespace device {
namespace {

using Field = std::optional<std::string> StatusResult::*;

// A flag as a whole number. A flag present but not a number is logged and reads as
// none, so its row does not match and the pass goes on.
std::optional<int64_t> number(const StatusResult& s, Field field, std::string_view name) {
  const auto& text = s.*field;
  if (!text) return std::nullopt;
  const auto value = parseWholeNumber(*text);
  if (!value) logBadValue("cameraCommand", name, *text);
  return value;
}

bool above0(const StatusResult& s, Field field, std::string_view name) {
  const auto value = number(s, field, name);
  return value && *value > 0;
}
bool presentNotZero(const StatusResult& s, Field field) { return (s.*field) && *(s.*field) != "0"; }
bool isOne(const StatusResult& s, Field field) { return (s.*field) == "1"; }
bool hardwareBit(const StatusResult& s, int64_t bit) {
  const auto value = s.hardwareTestFunc ? parseWholeNumber(*s.hardwareTestFunc) : std::nullopt;
  return value && (*value & bit) != 0;
}

using Condition = bool (*)(const StatusResult&, const std::string& deviceId);

struct CreationRow {
  FeatureSlot slot;
  Condition condition;
};

#define FS(name) FeatureSlot::name
#define WHEN(expr) []([[maybe_unused]] const StatusResult& s, [[maybe_unused]] const std::string& id) -> bool { return expr; }

const CreationRow kCreationRows[] = {
    {FS(motorCommand), WHEN(s.haveMotor != "0")},
    {FS(lightCommand), WHEN(hardwareBit(s, 0x4))},
    {FS(presetCruiseCommand), WHEN(isOne(s, &StatusResult::support_presetCruise))},
    {FS(redBlueLightCommand), WHEN(hardwareBit(s, 0x200))},
    {FS(sirenCommand), WHEN(hardwareBit(s, 0x8))},
    {FS(wifiCommand), WHEN(isOne(s, &StatusResult::haveWifi))},
    {FS(ledCommand), WHEN(isOne(s, &StatusResult::support_led_hidden_mode))},
    {FS(powerCommand), WHEN(presentNotZero(s, &StatusResult::support_low_power))},
    {FS(dvrCommand), WHEN(presentNotZero(s, &StatusResult::support_mode_switch) ||
                            s.support_low_power == "3" || s.support_low_power == "4" ||
                            s.support_low_power == "5" || s.support_low_power == "6")},
    {FS(mobileCommand), WHEN(presentNotZero(s, &StatusResult::support_4G_module))},
    {FS(passwordCommand), WHEN(true)},
    {FS(replyCommand), WHEN(true)},
    {FS(multipleZoomCommand), WHEN(true)},
    {FS(privacyPositionCommand), WHEN(above0(s, &StatusResult::support_privacy_pos, "support_privacy_pos"))},
    {FS(powerSwitchCommand),
     WHEN(above0(s, &StatusResult::support_Remote_PowerOnOff_Switch, "support_Remote_PowerOnOff_Switch"))},
    {FS(continuePowerSwitchCommand),
     WHEN(above0(s, &StatusResult::support_remote_poweroff, "support_remote_poweroff"))},
    {FS(wifiEnhancedModeCommand),
     WHEN(above0(s, &StatusResult::support_WiFi_Enhanced_Mode, "support_WiFi_Enhanced_Mode"))},
    {FS(whiteLedCommand), WHEN(above0(s, &StatusResult::support_WhiteLed_Ctrl, "support_WhiteLed_Ctrl") ||
                                 above0(s, &StatusResult::nightlight, "nightlight"))},
    {FS(checkIntervalCommand),
     WHEN((number(s, &StatusResult::support_LingerCheck, "support_LingerCheck"), true))},
    {FS(dismantleCommand), WHEN(above0(s, &StatusResult::support_tamper_setting, "support_tamper_setting"))},
    {FS(recordResolutionCommand),
     WHEN(above0(s, &StatusResult::support_record_resolution_switch, "support_record_resolution_switch"))},
    {FS(qiangQiuCommand), WHEN(above0(s, &StatusResult::support_pininpic, "support_pininpic") ||
                                 above0(s, &StatusResult::support_mutil_sensor_stream, "support_mutil_sensor_stream"))},
    {FS(fireSmokeCommand), WHEN(above0(s, &StatusResult::support_fire_smoke, "support_fire_smoke"))},
    {FS(laserCommand), WHEN(hardwareBit(s, 0x20))},
    {FS(fixedSensorCommand), WHEN(number(s, &StatusResult::support_fix_sensor, "support_fix_sensor") == 1)},
    {FS(lampCommand), WHEN(s.lamp_remind.has_value())},
    {FS(ledRgbCommand), WHEN(s.support_rgb_led.has_value())},
    {FS(workModeV2Command), WHEN(presentNotZero(s, &StatusResult::support_low_power))},
    {FS(temperatureControlCommand), WHEN(true)},
    {FS(babyCareCommand), WHEN(DeviceCgiManager::getInstance().getSupportBabyCare(id).value_or(false))},
    {FS(fireHotImageCommand), WHEN(s.support_fire_hot_input.has_value())},
    {FS(vehicleDetectionCommand), WHEN(true)},
    {FS(humidityControlCommand), WHEN(true)},
    {FS(recordModeCommand), WHEN(true)},
    {FS(debounceCommand),
     WHEN((s.debounce_support ? parseWholeNumber(*s.debounce_support) : std::nullopt).value_or(0) == 1)},
    {FS(videoAdjustCommand), WHEN(true)},
};
static_assert(std::size(kCreationRows) == 36);

#undef WHEN
#undef FS

constexpr std::string_view kClassNames[] = {
#define FEATURE_SLOT(slot, cls) #cls,
#include "device/commands/feature_slots.def"
#undef FEATURE_SLOT
};

// The object of a slot: the classes with operations, else the class's empty object (its
// operations come with its own family).
std::unique_ptr<FeatureCommand> makeFeature(FeatureSlot slot, CameraDevice& session) {
  if (auto control = makeControlFeature(slot, session)) return control;
  switch (slot) {
    case FeatureSlot::lightCommand: return std::make_unique<LightCommand>(session);
    case FeatureSlot::redBlueLightCommand: return std::make_unique<RedBlueLightCommand>(session);
    case FeatureSlot::sirenCommand: return std::make_unique<SirenCommand>(session);
    case FeatureSlot::ledCommand: return std::make_unique<LedCommand>(session);
    case FeatureSlot::recordResolutionCommand: return std::make_unique<RecordResolutionCommand>(session);
    case FeatureSlot::recordModeCommand: return std::make_unique<RecordModeCommand>(session);
    case FeatureSlot::fireSmokeCommand: return std::make_unique<FireSmokeCommand>(session);
    case FeatureSlot::vehicleDetectionCommand: return std::make_unique<VehicleDetectionCommand>(session);
    default: return std::make_unique<FeatureCommand>(session, kClassNames[static_cast<size_t>(slot)]);
  }
}

}  // namespace

void CameraCommand::cameraCommand(const StatusResult& status) {
  for (const CreationRow& row : kCreationRows) {
    auto& held = slots_[static_cast<size_t>(row.slot)];
    if (held) continue;
    if (row.condition(status, session().id)) held = makeFeature(row.slot, session());
  }
}

}  // namespace device
