#include "pages/app_device_setting/firmware_upgrade_start.h"

#include "device/global_data.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages::firmware_upgrade {

namespace {

bool isNvrType(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

}  // namespace

bool isNewerOffered(const model::DeviceModel& device) {
  const auto current = device.currentSystemVer.value();
  const auto offered = device.seviceSystemVer.value();
  return current && offered && *current != *offered;
}

bool showsUpgradeLook(const model::DeviceModel& device) {
  const auto offered = device.seviceSystemVer.value();
  return offered && device.currentSystemVer.value() != offered;
}

bool offersUpgradeNow(const model::DeviceModel& device) { return isNewerOffered(device) && !device.isAP.value(); }

bool needsBatteryTip(const model::DeviceModel& device) {
  const auto battery = device.batteryRate.value();
  return battery && *battery < kLowestUpgradeBattery;
}

bool isNvrHost(const model::DeviceModel& device) {
  return isNvrType(device) && device.id.find('_') == std::string::npos;
}

QCoro::Task<std::optional<bool>> startUpgrade(std::shared_ptr<model::DeviceDesktop> entry, FirmwareNvrTest test) {
  if (!entry) co_return std::nullopt;
  const std::shared_ptr<model::DeviceModel> device = entry->device();
  auto* provider = app_device_setting::settingProvider();
  if (!device || !provider) co_return std::nullopt;
  // The device takes no second command while it installs, and an NVR host's bar would
  // fall back to 0.
  if (device->firmwareLevel.value() == kLevelInstalling) {
    KQLog::file(device->id + " 固件升级中, 不再发送升级命令", "API");
    co_return std::nullopt;
  }
  const bool hostSelected = entry->isSelectedMainNvrDeviceOnDeviceManage();
  const bool nvr = test == FirmwareNvrTest::entryIsNvr ? entry->isNvr : isNvrType(*device);
  if (!nvr) {
    provider->startUpdateTimer(device);
  } else if (hostSelected) {
    device::GlobalData::instance().nvrCurrentData[entry->ownDevice().id] = -1;
    device->firmwareLevel.set(kLevelInstalling);
    device->firmwareProgress.set(0);
  }
  auto sending = provider->updateDeviceVer(device);
  const bool accepted = co_await std::move(sending);
  // The provider is not used from here on: it may have gone with its page.
  if (!accepted && hostSelected && !(device->updateTimer && device->updateTimer->isActive())) {
    device->firmwareLevel.set(-1);
    device->firmwareProgress.set(0);
  }
  co_return accepted;
}

}  // namespace pages::firmware_upgrade
