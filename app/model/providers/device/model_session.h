// The session behind a device model and one of its command layers, held together so
// that the session outlives an awaited command. Empty when the model has no entry
// (DeviceInfo) or the session lacks the layer.
#pragma once

#include <memory>

#include "device/camera_device/camera_device.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"

namespace model {

inline std::shared_ptr<device::CameraDevice> sessionOf(const ModelPtr& model) {
  return model && model->data ? model->data->device() : nullptr;
}

template <typename Layer>
struct SessionLayer {
  std::shared_ptr<device::CameraDevice> session;
  Layer* layer = nullptr;
  explicit operator bool() const { return layer != nullptr; }
  Layer* operator->() const { return layer; }
};

template <typename Layer>
SessionLayer<Layer> layerOf(const ModelPtr& model) {
  SessionLayer<Layer> found{sessionOf(model)};
  if (found.session) found.layer = found.session->template layer<Layer>();
  return found;
}

}  // namespace model
