// Small helpers the schedule, detection, alarm, image and zoom families share.
#pragma once

#include <string>

#include "device/commands/camera_command.h"
#include "model/providers/settings/setting_call.h"

namespace model::settings {

// Logs that a value an operation sends is not set; false (nothing sent).
bool missingValue(const DeviceModel& model, const char* operation, const char* field);

// The camera layer's feature object that `pick` names (its light, siren, LED ...);
// null without it.
template <typename Object>
Object* cameraFeatureOf(const DeviceModel& model, Object* (device::CameraCommand::*pick)() const) {
  auto ref = deviceOf(model);
  auto* camera = ref ? ref->session->layer<device::CameraCommand>() : nullptr;
  return camera ? (camera->*pick)() : nullptr;
}

}  // namespace model::settings
