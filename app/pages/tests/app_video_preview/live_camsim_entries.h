// What the live page's tests against camsim share: the list entry of a camera or NVR
// as the account's list gives it, and a controller over the real motor (and device)
// providers.
#pragma once

#include <QDateTime>
#include <memory>
#include <string>

#include "core/service_locator.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/motor_provider.h"
#include "model/view_model/device_info.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::live_camsim {

inline stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

// A list entry of `type` ("IPC" or "NVR": model "C1" or "NVR", password "pw" or "npw").
inline std::shared_ptr<model::DeviceInfo> listEntry(const std::string& id, const std::string& type = "IPC",
                                                    const std::string& name = {}) {
  const bool nvr = type == "NVR";
  stores::NewDeviceEntry entry;
  entry.id = id;
  entry.password = nvr ? "npw" : "pw";
  entry.name = name.empty() ? id : name;
  entry.type = type;
  entry.model = nvr ? "NVR" : "C1";
  entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
  return std::dynamic_pointer_cast<model::DeviceInfo>(devices().addDevice(entry));
}

// The real motor provider (and device provider unless `withDevices` is false) in the
// locator, and a live page controller on `services` without extension windows. The
// device provider comes after the controller: a controller made with one loads the
// account's list at once, and with no one signed in that load fails and ends the
// process two seconds later (the device list's failure path), in whatever case is
// running by then. The tests list their devices themselves.
inline std::unique_ptr<AppVideoPreviewLogic> makeController(LivePageServices services = {}, bool withDevices = true) {
  devices().setEntryFactory(model::makeDeviceInfo);
  core::Locator::global().put<model::IMotorProvider>(std::make_shared<model::MotorProvider>());
  services.extensions = std::make_shared<NoLiveExtensionWindows>();
  auto controller = std::make_unique<AppVideoPreviewLogic>(services);
  if (withDevices) core::Locator::global().put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
  return controller;
}

// The device list emptied after a test.
inline void clearList() {
  devices().clear();
  devices().setEntryFactory(nullptr);
}

}  // namespace pages::live_camsim
