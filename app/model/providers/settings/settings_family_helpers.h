// Small helpers the schedule, detection, alarm, image and zoom families share.
#pragma once

#include <QCoroTask>
#include <string>
#include <type_traits>

#include "device/commands/camera_command.h"
#include "model/providers/settings/setting_call.h"

namespace device {
class AiDetect;
}

namespace model::settings {

// Logs that a value an operation sends is not set; false (nothing sent).
bool missingValue(const DeviceModel& model, const char* operation, const char* field);

// The legacy AI object of the model's session; null without it.
device::AiDetect* aiDetectOf(const DeviceModel& model);

// The camera layer's feature object that `pick` names (its light, siren, LED ...);
// null without it.
template <typename Object>
Object* cameraFeatureOf(const DeviceModel& model, Object* (device::CameraCommand::*pick)() const) {
  auto ref = deviceOf(model);
  auto* camera = ref ? ref->session->layer<device::CameraCommand>() : nullptr;
  return camera ? (camera->*pick)() : nullptr;
}

// Runs `send` on the camera feature `pick` names, then, whatever the result, `copy` from
// the session's object into the model (the object keeps the device's last known
// value). False, logged and nothing sent, without the object.
template <typename Object, typename Send, typename Copy>
QCoro::Task<bool> cameraFeatureCall(ModelPtr model, const char* operation, Object* (device::CameraCommand::*pick)() const,
                                    Send send, Copy copy) {
  static_assert(std::is_trivially_destructible_v<Send> && std::is_trivially_destructible_v<Copy>,
                "capture only trivially destructible values");
  Object* object = cameraFeatureOf(*model, pick);
  if (!object) co_return missingValue(*model, operation, "the device's command");
  auto pending = send(*object);
  const bool ok = co_await std::move(pending);
  if (Object* after = cameraFeatureOf(*model, pick)) copy(*after, *model);
  co_return ok;
}

}  // namespace model::settings
