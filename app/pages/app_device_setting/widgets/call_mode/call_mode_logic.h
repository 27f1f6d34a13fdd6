// The call mode cell: intercom mode (one-way talk) or phone mode (two-way calls),
// kept on this computer per device. The shown choice follows the tap at once; the
// value current one second later is stored.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>

#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class CallModeLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "CallModeLogic";
  static constexpr std::chrono::seconds kSaveDelay{1};
  explicit CallModeLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  // Intercom mode.
  void clickOneSelected();
  // Phone mode.
  void clickTwoSelected();
  QCoro::Task<void> clickSave();

 private:
  AppDeviceSettingState& state_;
};

}  // namespace pages
