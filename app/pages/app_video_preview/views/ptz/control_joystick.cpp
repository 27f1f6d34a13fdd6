#include "pages/app_video_preview/ptz/ptz_support.h"
#include "pages/app_video_preview/views/ptz/control_joystick.h"

#include <QVBoxLayout>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/chrome/theme_access.h"
#include "shell/brand/app_global.h"

namespace pages {

namespace control_joystick {

constexpr double kBaseWindowHeight = 568;
constexpr double kBaseZone = 45;
constexpr double kHandleR = 18;
constexpr QRgb kGrey = 0xFF9E9E9E;

QColor withOpacity(uint32_t argb, double opacity) {
  QColor colour = colourOf(argb);
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

}  // namespace control_joystick

using namespace control_joystick;

double ControlJoystick::_getJoystickHeight(double windowHeight) {
  return windowHeight / kBaseWindowHeight * kBaseZone;
}

ControlJoystick::ControlJoystick(AppVideoPreviewLogic& logic, int motor, double windowHeight, QWidget* parent)
    : QWidget(parent), logic_(logic), motor_(motor) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  JoystickConfig config = configOf();
  config.zoneR = _getJoystickHeight(windowHeight);
  config.handleR = kHandleR;
  joystick_ = new JoystickWidget(std::move(config), this);
  layout->addWidget(joystick_, 0, Qt::AlignCenter);
  auto& st = logic_.state();
  st.deviceModel.listen(this, [this](const auto&) { rebuild(); });
  st.ptzControlDirection.listen(this, [this](const auto&) { rebuild(); });
}

JoystickConfig ControlJoystick::configOf() {
  const auto theme = currentTheme();
  const auto selected = logic_.state().deviceModel.value();
  const model::DeviceModel* device = selected ? &selected->ownDevice() : nullptr;
  const std::string kind = ptzMotorKindOf(device);
  JoystickConfig config;
  config.backgroundColor = theme.isDark() ? QColor(0, 0, 0, 97) : withOpacity(theme.dividerColor, 0.06);
  config.borderColor = withOpacity(theme.dividerColor, 0.10);
  config.centerColor = QColor::fromRgba(control_joystick::kGrey);
  if (shell::AppGlobal::packageInfo().appName == "Faldor") config.operationColor = colourOf(theme.primary);
  config.isActivate = device == nullptr || !isPtzPrivacyOn(*device);
  config.isSupportHorizontal = isPtzHorizontalSupported(kind);
  config.isSupportVertical = isPtzVerticalSupported(device, kind, motor_);
  config.externalDirection = logic_.state().ptzControlDirection.value();
  config.onHandleListener = [this](DirectionMovement direction) { onDirection(direction); };
  return config;
}

void ControlJoystick::rebuild() { joystick_->setConfig(configOf()); }

void ControlJoystick::onDirection(DirectionMovement direction) {
  if (logic_.state().ptzControlDirection.value() != DirectionMovement::center) {
    logic_.cancelPtzKeyboardControl();
    logic_.cancelPtzOverlayControl();
  }
  logic_.joystick().handleListener(direction, motor_, nullptr);
}

}  // namespace pages
