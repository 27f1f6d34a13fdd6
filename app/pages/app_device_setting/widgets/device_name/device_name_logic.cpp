#include "pages/app_device_setting/widgets/device_name/device_name_logic.h"

#include <QString>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

std::string trimmedName(const std::string& name) { return QString::fromStdString(name).trimmed().toStdString(); }

void DeviceNameLogic::updateSaveButton() {
  const std::string typed = trimmedName(textFieldControl.value());
  auto device = state_.device();
  const std::string current = device ? device->name.value() : std::string();
  state_.isSaveButtonDisabled.set(typed.empty() || typed == current);
}

QCoro::Task<void> DeviceNameLogic::saveDeviceName(std::string name) {
  auto self = core::guard(this);
  state_.saveNameBtnState.set(1);
  const auto desktop = state_.deviceModel.value();
  auto device = state_.device();
  auto* provider = settingProvider();
  if (trimmedName(name).empty()) {
    settingSnack("名称不能为空");
  } else if (name.size() > kMaxNameBytes) {
    settingSnack("名称太长请重新输入");
  } else if (device && provider) {
    const std::string previous = device->name.value();
    device->name.set(name);
    KQLog::debug("state.deviceModel.name.value == " + name);
    KQLog::debug(std::string("isAP =========== ") + (device->isAP.value() ? "true" : "false"));
    if (!device->isAP.value()) {
      bool stored = false;
      if (isNvrChannelSelected(desktop.get())) {
        stored = co_await provider->updateIpcName(desktop->ownDeviceModel(),
                                                  desktop->deviceManageSelectedNvrChannel.value(), name);
      } else if (isNvrEntry(device.get())) {
        stored = co_await provider->updateDeviceInfo(device, "name");
      } else {
        // Connected and not shared, the record's update sends the name itself.
        const bool sentWithRecord = model::nameRecordSendsToDevice(*device);
        stored = co_await provider->updateDeviceInfo(device, "name");
        if (!sentWithRecord) core::launch(provider->changeDeviceName(device, name), "camera rename");
      }
      CORE_GUARD_OR_RETURN(self);
      state_.saveNameBtnState.set(0);
      if (stored) {
        state_.isSaveButtonDisabled.set(true);
        settingSnack("修改成功");
      } else {
        // The record keeps its name: so do the page and the list.
        device->name.set(previous);
        settingSnack("修改失败");
      }
      co_return;
    }
  }
  state_.saveNameBtnState.set(0);
}

}  // namespace pages
