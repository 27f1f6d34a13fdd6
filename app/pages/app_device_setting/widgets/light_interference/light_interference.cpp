#include "pages/app_device_setting/widgets/light_interference/light_interference.h"

#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"

namespace pages {

using app_device_setting::CheckRow;

LightInterference::LightInterference(LightInterferenceLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "LightInterference", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("灯光抗干扰"));
  sixty_ = new CheckRow("60HZ", "当光线显示偏暗或看不清，可设置为60HZ增加光线亮度",
                        [this] { core::launch(logic_.clickCell(true), "power frequency"); });
  fifty_ = new CheckRow("50HZ", "当设备显示偏亮或太亮，可设置为50HZ减少光线亮度",
                        [this] { core::launch(logic_.clickCell(false), "power frequency"); });
  column->addWidget(sixty_);
  column->addWidget(fifty_);
  follow();
}

void LightInterference::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  watch(device.hzmode, into);
}

void LightInterference::refresh() {
  auto device = state_.device();
  const bool sixty = device && device->hzmode.value() == true;
  sixty_->setChecked(sixty);
  fifty_->setChecked(!sixty);
}

}  // namespace pages
