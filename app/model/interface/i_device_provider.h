// The device list, connections, adding and deleting devices, NVR relay operations and
// device cloud data. A change-notifying object: observers hear of device-list changes.
// The operations are the rows of device_provider_operations.def.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <functional>
#include <optional>

#include "model/interface/change_notifier.h"
#include "model/interface/provider_types.h"
#include "model/records/device_type.h"

namespace model {

enum class DeviceConnectState;

class IDeviceProvider : public ChangeNotifier {
 public:
  static constexpr const char* kTypeName = "IDeviceProvider";
  using OptionalConnectState = std::optional<DeviceConnectState>;
  using OptionalText = std::optional<std::string>;
  using OptionalInt = std::optional<int64_t>;
  using OptionalJsonMap = std::optional<JsonMap>;
  virtual ~IDeviceProvider() = default;

#define DP_NOW(name, Result, params) virtual Result name params = 0;
#define DP_TASK(name, Result, params) virtual QCoro::Task<Result> name params = 0;
#include "model/interface/device_provider_operations.def"
#undef DP_NOW
#undef DP_TASK
};

}  // namespace model
