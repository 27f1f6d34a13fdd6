/*
 * Passes a device to the recording tab's controller, which it finds in the global locator or
 * creates there first.
 */
#include "pages/app_loca_play/local_playback_refresh.h"

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

QCoro::Task<void> LocalPlaybackRecordingsRefresh::refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  auto& locator = core::Locator::global();
  auto* logic = locator.tryFind<AppLocalPlayLogic>();
  if (!logic) {
    // The controller is made only once the device list is registered. Until then the refresh is
    // logged and dropped; nothing here tries it again.
    if (!locator.tryFind<widgets::AppDeviceLogic>()) {
      KQLog::file("本地回放刷新失败: 设备列表未就绪", "localPLAY");
      co_return;
    }
    logic = &locator.put<AppLocalPlayLogic>(std::make_shared<AppLocalPlayLogic>(), {}, true);
  }
  logic->refreshDeviceRecordings(device);
}

}  // namespace pages
