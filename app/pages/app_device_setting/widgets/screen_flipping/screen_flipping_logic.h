// The picture flip cell: "不翻转" or "上下翻转", set in the model and sent; the
// provider sends nothing when the camera last confirmed that direction.
#pragma once

#include <QCoroTask>
#include <QObject>

#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class ScreenFlippingLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "ScreenFlippingLogic";
  explicit ScreenFlippingLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  // Upside down (mirror and flip).
  QCoro::Task<void> verticalMode();
  // The right way up.
  QCoro::Task<void> horizontalMode();

 private:
  QCoro::Task<void> send(bool upsideDown);

  AppDeviceSettingState& state_;
};

}  // namespace pages
