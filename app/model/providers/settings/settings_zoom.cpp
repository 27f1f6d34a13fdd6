// DeviceSettingProvider: zoom and cruise lines: zoom to a level, continuous optical
// zoom and focus with their stop, the lens choice, and the preset cruise line with its
// five preset slots.
#include "device/commands/camera_command.h"
#include "device/commands/control/ptz_command.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "stores/device_manager.h"

namespace model {

namespace settings_zoom {

// do_getPresetCruiseLinePoints fills exactly this many entries, whatever the reply holds.
constexpr int kCruiseSlots = 5;

// A whole number of the cruise record; none (logged) for a missing key.
std::optional<int64_t> cruiseNumber(const device::ReplyMap& record, const std::string& key, const std::string& deviceId,
                                    bool& missing) {
  // Tells two cases apart: an absent key gives none and raises missing, while a present text that
  // is no whole number counts as 0. The flag is raised here but not lowered, so a caller can make
  // several reads and test it once.
  const auto* text = record.find(key);
  if (!text) {
    KQLog::warn("cruise line of " + deviceId + ": the record lacks \"" + key + "\"");
    missing = true;
    return std::nullopt;
  }
  return device::parseWholeNumber(*text).value_or(0);
}

}  // namespace settings_zoom

using namespace settings_zoom;

// A model without a MaxZoomMultiple is handled as a four-times zoom, which selects both the
// command sent and whether the level is stored. A failed store is logged and the command still
// goes out.
QCoro::Task<DeviceSettingProvider::OptionalBool> DeviceSettingProvider::do_multipleZoomCmd(ModelPtr model, int64_t value) {
  const int level = static_cast<int>(value);
  const bool fourTimes = !model->MaxZoomMultiple.value().has_value();
  if (fourTimes) {
    // The four-times zoom keeps its level per device, whatever the device answers.
    if (!stores::DeviceManager::getInstance().setOpticalZoom(model->id, value))
      KQLog::warn("multipleZoomCmd: the zoom level of " + model->id + " was not stored");
  }
  // The lambda captures the level and the choice by value, so it needs nothing from the model when
  // it runs.
  auto pending = settings::callFamily<device::MultipleZoomCommand>(model, [level, fourTimes](device::MultipleZoomCommand& zoom) {
    return fourTimes ? zoom.multipleZoom4XCommand(level) : zoom.multipleZoomCommand(level);
  });
  co_return co_await std::move(pending);
}

// Sends the command number as given and leaves the model alone. do_stopMultipleOpticalZoomCmd is
// the matching stop and takes a command number of its own.
QCoro::Task<bool> DeviceSettingProvider::do_multipleOpticalZoomCmd(ModelPtr model, int64_t a, Json) {
  const int command = static_cast<int>(a);
  auto pending = settings::callFamily<device::MultipleZoomCommand>(
      model, [command](device::MultipleZoomCommand& zoom) { return zoom.multipleZoom18XCommand(command); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_stopMultipleOpticalZoomCmd(ModelPtr model, int64_t value) {
  const int command = static_cast<int>(value);
  auto pending = settings::callFamily<device::MultipleZoomCommand>(
      model, [command](device::MultipleZoomCommand& zoom) { return zoom.stopMultipleZoom18XCommand(command); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_changeCameraLensManualZoom(ModelPtr model, int64_t value) {
  // The lens number travels as decimal text, so 2 is sent as "2", while the model stores the
  // number.
  auto pending = settings::callFamily<device::CameraCommand>(
      model, [value](device::CameraCommand& camera) { return camera.changeCameraLensManualZoom(std::to_string(value)); },
      [value](device::CameraCommand&, DeviceModel& m) { m.manualZoomCameraIndex.set(value); });
  co_return co_await std::move(pending);
}

// Works in two steps: the command fills its own record, then the record is turned into points. The
// model's line is replaced only after all points have been read, so a damaged record leaves the
// earlier line in place.
QCoro::Task<bool> DeviceSettingProvider::do_getPresetCruiseLine(ModelPtr model) {
  auto pending = settings::callFamily<device::PresetCruiseCommand>(
      model, [](device::PresetCruiseCommand& cruise) { return cruise.getPresetCruiseLine(); });
  if (!co_await std::move(pending)) co_return false;
  // The device and the command are looked up only after the wait, as either may be absent by then.
  auto ref = settings::deviceOf(*model);
  auto* cruise = ref ? settings::familyOf<device::PresetCruiseCommand>(*ref->session) : nullptr;
  if (!cruise) co_return false;
  // A missing count is taken as 0, which skips the loop and leaves the model with an empty line.
  const int64_t count = cruise->sumPreset.value_or(0);
  std::vector<std::shared_ptr<PresetCruiseLineModel>> line;
  bool missing = false;
  for (int64_t i = 1; i <= count && cruise->presetCruiseLineData; ++i) {
    // Keys count from 1 and the model's index from 0. For i = 2 the keys are preset2_num,
    // preset2_speed and preset2_stoptime, and the point gets index 1.
    const auto prefix = "preset" + std::to_string(i);
    const auto& record = *cruise->presetCruiseLineData;
    const auto num = cruiseNumber(record, prefix + "_num", model->id, missing);
    const auto speed = cruiseNumber(record, prefix + "_speed", model->id, missing);
    const auto time = cruiseNumber(record, prefix + "_stoptime", model->id, missing);
    // Must come before the three values are dereferenced below, since a missing key leaves its
    // optional empty.
    if (missing) co_return false;
    auto point = std::make_shared<PresetCruiseLineModel>(*num);
    point->speed.set(*speed);
    point->time.set(*time);
    point->index.set(i - 1);
    line.push_back(std::move(point));
  }
  // Points were announced but no record came with them, so the loop ran zero times. Without this
  // check the model's line would be wiped.
  if (count > 0 && !cruise->presetCruiseLineData) co_return false;
  model->actionPresetCruiseLine.clear();
  model->actionPresetCruiseLine.assign(std::move(line));
  co_return true;
}

// Checks the whole line before anything is sent: one bad point cancels the call, so the device
// does not receive a partial line. An empty line passes the check and is sent as an empty list.
QCoro::Task<bool> DeviceSettingProvider::do_setPresetCruiseLine(ModelPtr model, JsonList line) {
  std::vector<device::CruisePoint> points;
  for (const auto& item : line) {
    // Only JSON integers count; 3.0 and "3" are refused along with missing keys. The object test
    // comes first because the key lookups need an object.
    const auto whole = [&](const char* key) -> std::optional<int> {
      if (!item.is_object() || !item.contains(key) || !item[key].is_number_integer()) return std::nullopt;
      return item[key].get<int>();
    };
    const auto num = whole("num"), speed = whole("speed"), time = whole("time");
    if (!num || !speed || !time) {
      KQLog::warn("setPresetCruiseLine of " + model->id + ": a point lacks a whole num, speed or time; nothing sent");
      co_return false;
    }
    points.push_back({*num, *speed, *time});
  }
  auto pending = settings::callFamily<device::PresetCruiseCommand>(
      model, [points = &points](device::PresetCruiseCommand& cruise) { return cruise.setPresetCruiseLine(*points); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getPresetCruiseLinePoints(ModelPtr model) {
  auto pending = settings::callFamily<device::PresetCruiseCommand>(
      model, [](device::PresetCruiseCommand& cruise) { return cruise.getPresetCruiseLinePoints(); });
  if (!co_await std::move(pending)) co_return false;
  auto ref = settings::deviceOf(*model);
  auto* cruise = ref ? settings::familyOf<device::PresetCruiseCommand>(*ref->session) : nullptr;
  if (!cruise) co_return false;
  std::vector<int64_t> values;
  // An absent slot, or no data at all, counts as "0". A record holding only preset1 = "3" gives 3,
  // 0, 0, 0, 0.
  for (int i = 1; i <= kCruiseSlots; ++i) {
    const auto text =
        cruise->presetCruiseLinePointsData ? cruise->presetCruiseLinePointsData->value("preset" + std::to_string(i), "0") : "0";
    const auto number = device::parseWholeNumber(text);
    // Unlike cruiseNumber, a text that is no whole number is not read as 0 here: the read fails
    // and the model keeps its earlier points.
    if (!number) {
      KQLog::warn("getPresetCruiseLinePoints of " + model->id + ": a preset slot is not a whole number");
      co_return false;
    }
    values.push_back(*number);
  }
  model->presetCruisePoints.assign(std::move(values));
  co_return true;
}

}  // namespace model
