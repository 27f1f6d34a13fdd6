#include "pages/app_device_setting/widgets/pilot_lamp/pilot_lamp.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "widgets/controls/custom_check_box.h"

namespace pages {

PilotLamp::PilotLamp(PilotLampLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "PilotLamp", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("指示灯"));
  auto* row = new QHBoxLayout;
  row->setSpacing(50);
  show_ = new widgets::CustomCheckBox(false, "显示", [this](bool) {
    core::launch(logic_.handleOptionTap(false), "indicator light tap");
    refresh();
  });
  show_->setObjectName(QStringLiteral("showOption"));
  hide_ = new widgets::CustomCheckBox(false, "隐藏", [this](bool) {
    core::launch(logic_.handleOptionTap(true), "indicator light tap");
    refresh();
  });
  hide_->setObjectName(QStringLiteral("hideOption"));
  row->addWidget(show_);
  row->addWidget(hide_);
  row->addStretch(1);
  column->addLayout(row);
  follow();
}

void PilotLamp::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  watch(device.ledLight, into);
}

void PilotLamp::refresh() {
  auto device = state_.device();
  const std::optional<bool> hidden = device ? device->ledLight.value() : std::nullopt;
  show_->isChecked.set(hidden != true);
  hide_->isChecked.set(hidden == true);
  hide_->waitLoading.set(hidden.has_value() ? std::optional<bool>(false) : std::optional<bool>(true));
}

}  // namespace pages
