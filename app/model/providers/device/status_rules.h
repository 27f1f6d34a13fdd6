// The status table's row builders and the rules of its special rows: one status
// reply read into the device's model and the per-device store.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/service_locator.h"
#include "device/records/status_result.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/device/field_rules.h"
#include "model/providers/device/status_table.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"

namespace device {
class CameraDevice;
}

namespace model::status_table {

using namespace field_rules;
using Text = std::optional<std::string>;
using Apply = std::function<void(StatusContext&)>;
using R = device::StatusResult;

// The int! rule: logs a present text that is not an integer.
void logBadNumber(int row, const StatusContext& c, const std::string& text);
// The int! rule: the integer, or none (logged) when a present text is not one.
std::optional<int64_t> strict(int row, const StatusContext& c, const Text& text);
bool isOne(const Text& text);
std::string oneZero(bool on);
device::CameraDevice* cameraOf(StatusContext& c);
void hardwareBits(DeviceModel& m, int64_t h);
void aiDetectBits(DeviceModel& m, int64_t bits);
// The factory query for cloud support (row 29).
QCoro::Task<void> askCloudSupport(std::shared_ptr<device::CameraDevice> session, std::shared_ptr<DeviceModel> model);
// The region rule for bird recognition (row 112).
void birdRegion(StatusContext& c);
void lowPowerRule(StatusContext& c);
void multiSensorRule(StatusContext& c);
void chipRule(StatusContext& c);
// The first value divided by the other as a real number; none for a zero divisor.
std::optional<double> ratio(int64_t top, int64_t bottom);

template <typename F>
void withSettings(F&& call) {
  if (auto* settings = core::tryFind<IDeviceSettingProvider>()) call(*settings);
}

// "int": present → the integer (0 when not a number).
template <typename Field>
Apply intRow(Text R::*key, Field DeviceModel::*field) {
  return [=](StatusContext& c) {
    if (const Text& t = c.reply.*key) put((*c.model).*field, numberOrZero(t));
  };
}
// "int?": present → the integer or none.
template <typename Field>
Apply intOrNoneRow(Text R::*key, Field DeviceModel::*field) {
  return [=](StatusContext& c) {
    if (const Text& t = c.reply.*key) putAlways((*c.model).*field, number(t));
  };
}
template <typename Field>
Apply copyRow(Text R::*key, Field DeviceModel::*field) {
  return [=](StatusContext& c) {
    if (const Text& t = c.reply.*key) put((*c.model).*field, *t);
  };
}
// A row with a store write of the reply text under M.
template <typename Field>
Apply intStoreTextRow(Text R::*key, Field DeviceModel::*field,
                      bool (stores::DeviceManager::*store)(std::string_view, const std::optional<std::string>&)) {
  return [=](StatusContext& c) {
    const Text& t = c.reply.*key;
    if (!t) return;
    put((*c.model).*field, numberOrZero(t));
    (void)(c.devices.*store)(c.mid(), t);
  };
}
template <typename Field>
Apply copyStoreTextRow(Text R::*key, Field DeviceModel::*field,
                       bool (stores::DeviceManager::*store)(std::string_view, const std::optional<std::string>&)) {
  return [=](StatusContext& c) {
    const Text& t = c.reply.*key;
    if (!t) return;
    put((*c.model).*field, *t);
    (void)(c.devices.*store)(c.mid(), t);
  };
}

}  // namespace model::status_table
