// The calling pattern every DeviceSettingProvider operation shares:
//   1. the model's `data` must hold its DeviceInfo (the contract checks this before
//      any do_ runs; deviceOf checks again for callers outside the contract);
//   2. the session object comes from the DeviceInfo; an NVR (type "NVR", id without
//      "_") and an NVR channel (type "NVR", id with "_") are told apart here;
//   3. a missing command family completes with false, nothing sent;
//   4. the family sends the command and answers whether the device accepted it;
//   5. on success the family's values are copied into the model (and the store);
//      a switch the page already flipped is flipped back on failure;
//   6. the operation completes with the family's result.
// callFamily runs steps 1 to 6 for one family call.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "core/rx.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/control/control_request.h"
#include "model/interface/provider_types.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"

namespace model::settings {

// The per-device value store.
inline stores::DeviceManager& deviceStore() { return stores::DeviceManager::getInstance(); }

// Steps 1 and 2.
struct DeviceRef {
  std::shared_ptr<DeviceInfo> info;
  std::shared_ptr<device::CameraDevice> session;
  std::string modelId;

  bool isNvrType() const { return info->type() == "NVR"; }
  // The NVR itself.
  bool isNvr() const { return isNvrType() && modelId.find('_') == std::string::npos; }
  // One of its channels.
  bool isNvrChannel() const { return isNvrType() && modelId.find('_') != std::string::npos; }
};
std::optional<DeviceRef> deviceOf(const DeviceModel& model);

// Step 3: the command family of a session (a layer, or a feature object of the creation
// pass when the family has a slot); null when the device lacks it.
template <typename Family>
Family* familyOf(device::CameraDevice& session) {
  if constexpr (requires { Family::kSlot; })
    return device::featureOf<Family>(session);
  else
    return session.layer<Family>();
}

struct NoCopy {
  template <typename Family>
  void operator()(Family&, DeviceModel&) const {}
};

// Steps 1 to 6: `send(family)` gives the family call's Task<bool>; `copy(family, model)`
// runs only on success. Both are plain callables (not coroutines) taken by value; g++ 12
// destroys a coroutine's by-value parameter twice when it owns memory, so their
// captures must be trivially destructible (numbers, enums; no texts).
template <typename Family, typename Send, typename Copy = NoCopy>
QCoro::Task<bool> callFamily(ModelPtr model, Send send, Copy copy = {}) {
  static_assert(std::is_trivially_destructible_v<Send> && std::is_trivially_destructible_v<Copy>,
                "capture only trivially destructible values");
  if (!model) co_return false;
  std::optional<DeviceRef> ref = deviceOf(*model);
  if (!ref) co_return false;
  Family* family = familyOf<Family>(*ref->session);
  if (!family) co_return false;
  const bool ok = co_await send(*family);
  // The family object may have been replaced by a newer status while waiting.
  Family* after = familyOf<Family>(*ref->session);
  if (ok && after) copy(*after, *model);
  co_return ok && after;
}

// Step 5 for switches: the page flipped `field` before the call; a failure flips it back.
inline bool keepOrFlipBack(bool ok, core::Rx<bool>& field) {
  if (!ok) field.set(!field.value());
  return ok;
}

}  // namespace model::settings
