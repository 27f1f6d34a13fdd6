// The device name cell: the edit field's text and its save. A name is refused when it
// is empty after trimming or longer than 31 UTF-8 bytes; it is saved as typed. A
// camera is renamed in the account's record and then on the camera, an NVR host in
// the account's record only, an NVR channel through its NVR only; a device reached in
// AP mode only in the model.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <string>

#include "core/rx.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class DeviceNameLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "DeviceNameLogic";
  static constexpr size_t kMaxNameBytes = 31;
  explicit DeviceNameLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  // The edit field's text; the page load sets it to the model's name.
  core::Rx<std::string> textFieldControl;

  // Sets isSaveButtonDisabled from the field's text and the model's name.
  void updateSaveButton();
  QCoro::Task<void> saveDeviceName(std::string name);

 private:
  AppDeviceSettingState& state_;
};

// Leading and trailing white space removed.
std::string trimmedName(const std::string& name);

}  // namespace pages
