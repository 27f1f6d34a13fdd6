// Every per-device get and set behind the settings, monitor, plan and AI pages. A
// change-notifying object. The operations are the rows of device_setting_operations.def:
// each public operation checks that the model holds its device-list entry and otherwise
// completes at once with the row's failure value; only then does the implementation's
// do_<name> run. Implementations override the do_ functions and so keep that rule.
#pragma once

#include <QCoroTask>
#include <optional>

#include "model/interface/change_notifier.h"
#include "model/interface/provider_types.h"
#include "model/records/device_sort_model.h"

namespace model {

// Whether the model is present and its `data` holds a DeviceInfo.
bool holdsDeviceInfo(const DeviceModel* model);
// Whether updateDeviceInfo with the key "name" sends the new name to the device itself
// (a connected device that is not shared). A caller that also sends it with
// changeDeviceName does so only when this is false, so the device gets it once.
bool nameRecordSendsToDevice(const DeviceModel& model);

#define MODEL_UNPAREN(...) __VA_ARGS__

class IDeviceSettingProvider : public ChangeNotifier {
 public:
  static constexpr const char* kTypeName = "IDeviceSettingProvider";
  using OptionalBool = std::optional<bool>;
  using OptionalJsonMap = std::optional<JsonMap>;
  using SoundPtr = std::shared_ptr<DeviceSoundModel>;
  using SortList = std::vector<DeviceSortModel>;
  virtual ~IDeviceSettingProvider() = default;

  // The bodies are in i_device_setting_provider.cpp: GCC emits the frame functions of an
  // inline coroutine in every unit that includes it, used or not.
#define DSP_OP(name, Result, failure, params, vparams, args) \
  QCoro::Task<Result> name(ModelPtr model MODEL_UNPAREN params);
#define DSP_NOW_MODEL(name)                       \
  void name(ModelPtr model) {                     \
    if (holdsDeviceInfo(model.get())) do_##name(std::move(model)); \
  }
#define DSP_FREE(name, Result, params) virtual QCoro::Task<Result> name params = 0;
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE

 protected:
#define DSP_OP(name, Result, failure, params, vparams, args) \
  virtual QCoro::Task<Result> do_##name(ModelPtr model MODEL_UNPAREN vparams) = 0;
#define DSP_NOW_MODEL(name) virtual void do_##name(ModelPtr model) = 0;
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE
};

}  // namespace model
