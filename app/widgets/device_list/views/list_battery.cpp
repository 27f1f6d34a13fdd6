/*
 * Keeps a battery icon in step with its device model. A change in one of the watched fields or in
 * the theme leads to rebuild, which takes a fresh BatteryElement from the rules, stores it, sizes
 * the widget and asks for a repaint. Painting uses the stored values and does not look at the
 * model.
 */
#include "widgets/device_list/views/list_battery.h"

#include <QPainter>

#include "model/view_model/device_model.h"
#include "shell/brand/app_theme_controller.h"
#include "widgets/device_list/app_device_state.h"
#include "widgets/device_list/row_logic_roles.h"
#include "widgets/device_list/views/device_status_rules.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
ListBattery::ListBattery(std::shared_ptr<model::DeviceModel> model, QWidget* parent)
    : GetWidgetView(parent), model_(std::move(model)) {
  // A generic lambda, because the watched fields hold different value types; the value itself is
  // ignored and rebuild reads the whole model again.
  const auto changed = [this](const auto&) { rebuild(); };
  model::DeviceModel& m = *model_;
  m.connectState.listen(this, changed);
  m.onLineStatus.listen(this, changed);
  m.deviceType.listen(this, changed);
  m.isSupportBattery.listen(this, changed);
  m.batteryRate.listen(this, changed);
  m.isCharge.listen(this, changed);
  m.isBatteryIconFlash.listen(this, changed);
  if (auto* theme = core::tryFind<shell::AppThemeController>()) {
    connect(theme, &shell::AppThemeController::updated, this, [this] { rebuild(); });
  }
  rebuild();
}

void ListBattery::rebuild() {
  const BatteryElement element = batteryElementOf(*model_, currentTheme().isDark());
  if (element.startsFlash) {
    // Without a controller no flash is requested and the element is still drawn as usual.
    if (auto* logic = controller()) {
      logic->startBatteryIconFlash(*model_);
    }
  }
  shown_ = element.shown;
  picture_ = element.picture;
  inset_ = element.inset;
  if (shown_) {
    // The inset widens the element: an inset of 5 gives 29 by 24 pixels, with the picture in the
    // right-hand 24.
    setFixedSize(inset_ + kPictureSide, kPictureSide);
  } else {
    setFixedSize(0, 0);
  }
  update();
}

void ListBattery::paintEvent(QPaintEvent*) {
  if (!shown_ || picture_.empty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(inset_, 0, kPictureSide, kPictureSide), assetPixmap(picture_));
}

}  // namespace widgets
