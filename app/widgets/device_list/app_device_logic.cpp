// Construction, registration, start-up and the lookups of the device-list controller.
#include "widgets/device_list/app_device_logic.h"

#include <nlohmann/json.hpp>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/device_list/nvr_heartbeat_reader.h"

namespace widgets {

AppDeviceLogic::AppDeviceLogic() : d_(std::make_unique<Private>()) {
  lazyPut<ThumWiredLogic>(*this);
  lazyPut<ThumWifiLogic>(*this);
  lazyPut<ListSignalLogic>(*this);
  lazyPut<ListBatteryLogic>(*this);
  _setupPeriodicRefresh();
}

AppDeviceLogic::~AppDeviceLogic() = default;

void AppDeviceLogic::selectFilter(const std::string& filterId) {
  state().selectedFilterId.set(filterId);
  updateFilteredDevices();
}

void AppDeviceLogic::setSearchKeyword(const std::string& keyword) {
  state().searchKeyword.put(_activeDeviceListPlayMode(), keyword);
  updateFilteredDevices();
}

NvrCompatibleInfo AppDeviceLogic::getNvrCompatibleInfo(const model::DeviceModel& model) const {
  return nvrCompatibleInfoOf(model);
}

NvrCompatibleInfo AppDeviceLogic::getNvrCompatibleInfoById(const std::string& id) const {
  const ChannelIdParts parts = splitChannelId(id);
  NvrCompatibleInfo info;
  info.deviceId = id;
  info.mainId = parts.mainId;
  info.isNvr = parts.isChannel;
  info.nvrIndex = parts.channel;
  for (const auto& entry : state().desktopDevices.value()) {
    if (entry->ownDevice().id != parts.mainId) continue;
    info.dskmodel = entry;
    info.deviceName = entry->getName(parts.channel.value_or(-1));
    break;
  }
  return info;
}

AppDeviceLogic::DesktopPtr AppDeviceLogic::getDModelById(const std::string& id) const {
  const ChannelIdParts parts = splitChannelId(id);
  for (const auto& entry : state().desktopDevices.value()) {
    if (entry->ownDevice().id == parts.mainId) return entry;
  }
  return nullptr;
}

std::optional<int64_t> AppDeviceLogic::_readInt(const nlohmann::json& value) { return nvr_heartbeat::readInt(value); }

}  // namespace widgets
