/*
 * Builds the model's start state and its table of field names by including device_model_fields.def
 * under two sets of macros. The header includes the same rows to declare the members, so a row
 * added there reaches the declaration, the list setup and the table together. Each including place
 * must define all seven macros, with an empty body for the kinds it skips.
 */
#include "model/view_model/device_model.h"

#include "stores/firmware_info.h"

namespace model {

DeviceModel::DeviceModel(std::string id_, std::shared_ptr<DeviceInfo> info) {
  id = std::move(id_);
  data = std::move(info);
  // Lists that start with items.
#define MODEL_PLAIN(...)
#define MODEL_RX(...)
#define MODEL_RX_NULLABLE(...)
#define MODEL_RX_RECORD(...)
#define MODEL_DEBUG_RX(...)
#define MODEL_RX_MAP(...)
#define MODEL_RX_LIST(name, Type, ...) \
  if (std::vector<Type> items{__VA_ARGS__}; !items.empty()) name.assign(std::move(items));
#include "model/view_model/device_model_fields.def"
#undef MODEL_PLAIN
#undef MODEL_RX
#undef MODEL_RX_NULLABLE
#undef MODEL_RX_RECORD
#undef MODEL_DEBUG_RX
#undef MODEL_RX_LIST
#undef MODEL_RX_MAP
  // Records the model owns from the start.
  authModel = std::make_shared<DeviceAuthModel>(DeviceAuthModel::fromString());
  // The record goes inside the existing reactive field; replacing the field itself would lose
  // whoever already observes it.
  sharePermissionModel.set(std::make_shared<DeviceSharePermissionModel>());
  petFeederRxModel.set(std::make_shared<PetFeederRxModel>());
  noiseDetectSettings = std::make_shared<SettingsItemModel>();
  cryDetectSettings = std::make_shared<SettingsItemModel>();
}

DeviceModel::~DeviceModel() {
  // The timer is optional, hence the null check; cancelling it here keeps it from staying armed
  // after the model is gone.
  if (updateTimer) updateTimer->cancel();
}

void DeviceModel::clearConnectionState() {
  connectState.set(DeviceConnectState::none);
  onLineStatus.set(DeviceOnLineState::none);
}

const std::vector<DeviceModel::FieldRow>& DeviceModel::fieldTable() {
  // Built on the first call and shared afterwards, in the order of the .def rows. Record fields
  // are listed as nullableReactive, since their pointer may be null.
  static const std::vector<FieldRow> table = {
#define MODEL_PLAIN(name, ...) {#name, FieldKind::plain},
#define MODEL_RX(name, ...) {#name, FieldKind::reactive},
#define MODEL_RX_NULLABLE(name, ...) {#name, FieldKind::nullableReactive},
#define MODEL_RX_RECORD(name, ...) {#name, FieldKind::nullableReactive},
#define MODEL_DEBUG_RX(name) {#name, FieldKind::debugReactive},
#define MODEL_RX_LIST(name, ...) {#name, FieldKind::reactiveList},
#define MODEL_RX_MAP(name, ...) {#name, FieldKind::reactiveMap},
#include "model/view_model/device_model_fields.def"
#undef MODEL_PLAIN
#undef MODEL_RX
#undef MODEL_RX_NULLABLE
#undef MODEL_RX_RECORD
#undef MODEL_DEBUG_RX
#undef MODEL_RX_LIST
#undef MODEL_RX_MAP
  };
  return table;
}

}  // namespace model
