// The observable picture of one device (or one NVR channel) that providers write and
// pages observe. Its 485 fields are the rows of device_model_fields.def; every field is
// read and assigned directly. Reactive values notify only on a change; a reactive
// field always holds the same container and writers change the value inside it.
// The model sends no command, reads no store and starts no timer. Equality and the
// hash use `id` alone. UI thread only.
//
// The records of the other model families (app_model_records) and the AI rule models
// (app_model_view) are the fields' own classes, complete here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud_api/app_joyinside/joy_ai_models.h"
#include "core/clock.h"
#include "core/rx.h"
#include "model/records/ai_agent_model.h"
#include "model/records/device_auth_model.h"
#include "model/records/device_configs.h"
#include "model/records/device_share_permission_model.h"
#include "model/records/plan_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/debug_rx.h"
#include "model/view_model/device_enums.h"
#include "model/view_model/device_field_types.h"
#include "stores/device_entry.h"
#include "stores/package_status.h"

namespace stores {
struct FirmwareInfo;
}

namespace model {

class DeviceInfo;
using FirmwareInfo = stores::FirmwareInfo;
// The device's role at the outside AI-agent service (null: none yet).
using JoyAiAgentRole = cloud_api::joy::JoyAiAgentRole;

class DeviceModel : public stores::ChannelModel {
 public:
  template <typename T>
  using Ptr = std::shared_ptr<T>;
  using TextMap = std::map<std::string, std::string>;

  DeviceModel(std::string id, std::shared_ptr<DeviceInfo> info);
  ~DeviceModel() override;
  DeviceModel(const DeviceModel&) = delete;
  DeviceModel& operator=(const DeviceModel&) = delete;

#define MODEL_PLAIN(name, Type, ...) Type name{__VA_ARGS__};
#define MODEL_RX(name, Type, ...) core::Rx<Type> name{Type{__VA_ARGS__}};
#define MODEL_RX_NULLABLE(name, Type, ...) core::Rx<std::optional<Type>> name{nullableOf<Type>(__VA_ARGS__)};
#define MODEL_RX_RECORD(name, Record) core::Rx<Ptr<Record>> name;
#define MODEL_DEBUG_RX(name) DebugRx name;
#define MODEL_RX_LIST(name, Type, ...) core::RxList<Type> name;  // initial items: set by the constructor
#define MODEL_RX_MAP(name, Key, Value) core::RxMap<Key, Value> name;
#include "model/view_model/device_model_fields.def"
#undef MODEL_PLAIN
#undef MODEL_RX
#undef MODEL_RX_NULLABLE
#undef MODEL_RX_RECORD
#undef MODEL_DEBUG_RX
#undef MODEL_RX_LIST
#undef MODEL_RX_MAP

  bool isNewBKDevice() const { return isBK.value(); }

  bool operator==(const DeviceModel& other) const { return this == &other || id == other.id; }

  // The seam of the local stores: a held NVR channel forgets its connection.
  void clearConnectionState() override;

  // ---- the NVR channel record ----
  // The 15 keys of a channel record, in their order; the states are written as a
  // restored channel must start (on-line "offline"; connection "none" or "offline").
  nlohmann::ordered_json nvrChnListToJson() const;
  // A model from a channel record, every other field at its initial value; null, with
  // a log line naming the key, when a value has the wrong type or "nvrId",
  // "onLineStatus" or "connectState" is missing.
  static std::shared_ptr<DeviceModel> nvrChnListFromJson(const nlohmann::json& record, std::string* error = nullptr);

  // ---- the field table ----
  enum class FieldKind { plain, reactive, nullableReactive, debugReactive, reactiveList, reactiveMap };
  struct FieldRow {
    const char* name;
    FieldKind kind;
  };
  static const std::vector<FieldRow>& fieldTable();

 private:
  template <typename T>
  static std::optional<T> nullableOf() {
    return std::nullopt;
  }
  template <typename T, typename V>
  static std::optional<T> nullableOf(V initial) {
    return T(std::move(initial));
  }
};

}  // namespace model

template <>
struct std::hash<model::DeviceModel> {
  size_t operator()(const model::DeviceModel& model) const noexcept { return std::hash<std::string>()(model.id); }
};
