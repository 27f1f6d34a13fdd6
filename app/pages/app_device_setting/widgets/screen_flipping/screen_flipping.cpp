/*
 * Shows picture flip as two cards, of which at most one is selected. A tap starts a coroutine in
 * the logic, which writes the direction into the device model. The cell watches that same value,
 * so refresh() selects a card from the model and not from the tap itself.
 */
#include "pages/app_device_setting/widgets/screen_flipping/screen_flipping.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"

namespace pages {

using app_device_setting::OptionCard;

ScreenFlipping::ScreenFlipping(ScreenFlippingLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "ScreenFlipping", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("画面翻转"));
  auto* row = new QHBoxLayout;
  row->setSpacing(150 - 80);
  upright_ = new OptionCard(QStringLiteral("\u25B2"), "不翻转", "适用于设备正装场景",
                            [this] { core::launch(logic_.horizontalMode(), "picture flip"); });
  upsideDown_ = new OptionCard(QStringLiteral("\u25BC"), "上下翻转", "适用于设备倒装场景",
                               [this] { core::launch(logic_.verticalMode(), "picture flip"); });
  row->addWidget(upright_);
  row->addWidget(upsideDown_);
  row->addStretch(1);
  column->addLayout(row);
  // Comes after both cards exist, because refresh() uses their pointers without a check.
  follow();
}

void ScreenFlipping::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  watch(device.cameraDirection, into);
}

void ScreenFlipping::refresh() {
  auto device = state_.device();
  const auto direction = device ? device->cameraDirection.value() : model::CameraVideoDirection::none;
  // Without a device the direction falls back to none, which is also the upright value, so the
  // device test keeps both cards unselected.
  upright_->setSelected(device && direction == model::CameraVideoDirection::none);
  upsideDown_->setSelected(device && direction == model::CameraVideoDirection::mirrorAndFlip);
}

}  // namespace pages
