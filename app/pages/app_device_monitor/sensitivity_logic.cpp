#include "pages/app_device_monitor/sensitivity_logic.h"

#include <algorithm>
#include <utility>

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace sensitivity {
namespace {

using S = SensitivityLogic::Slider;

std::optional<int64_t> levelOf(S slider, const model::DeviceModel& device) {
  if (slider == S::humanoid) return device.humanSensitLevel.value();
  return device.alarmLevel.value();
}

void setLevel(S slider, model::DeviceModel& device, std::optional<int64_t> level) {
  if (slider == S::humanoid) {
    device.humanSensitLevel.set(level.value_or(0));
    return;
  }
  device.alarmLevel.set(level);
}

}  // namespace
}  // namespace sensitivity

using namespace sensitivity;

bool SensitivityLogic::sending(Slider slider, const std::string& device) const {
  const auto found = lanes_.find({slider, device});
  return found != lanes_.end() && found->second.sending;
}

int SensitivityLogic::stopOf(std::optional<int64_t> level) {
  if (!level || *level <= 0) return 1;
  return static_cast<int>(std::min<int64_t>(*level, 3));
}

QCoro::Task<bool> SensitivityLogic::send(Slider slider, std::shared_ptr<model::DeviceModel> device) {
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!provider) co_return false;
  switch (slider) {
    case S::motion: co_return co_await provider->setMotionSensitivityLevel(device);
    case S::byAlarmType: {
      // Only a motion (1) or PIR (0) camera has a level to send.
      const std::optional<int64_t> type = device->alarmType.value();
      if (type != 0 && type != 1) co_return false;
      co_return co_await provider->alarmLever(device);
    }
    case S::humanoid: co_return co_await provider->setHumanSensitivityLevel(device, 4 - device->humanSensitLevel.value());
  }
  co_return false;
}

QCoro::Task<void> SensitivityLogic::sliderChange(Slider slider, int level) {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || level < 1 || level > 3) co_return;
  Lane& own = lanes_[{slider, device->id}];  // map entries stay where they are
  if (!own.known) {
    own.known = true;
    own.confirmed = levelOf(slider, *device);  // the level before the first change
  }
  setLevel(slider, *device, level);
  if (own.sending) {
    own.next = level;  // goes when the request out now has its answer
    co_return;
  }
  own.sending = true;
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  std::optional<int64_t> value = level;
  while (value) {
    setLevel(slider, *device, value);
    const bool accepted = co_await send(slider, device);
    if (!alive) co_return;
    if (accepted) own.confirmed = value;
    value = std::exchange(own.next, std::nullopt);
    if (!accepted) {
      widgets::showGetSnackBar(shell::trKey("设置失败"));
      if (!value) setLevel(slider, *device, own.confirmed);
    }
  }
  own.sending = false;
}

}  // namespace pages
