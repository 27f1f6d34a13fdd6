/*
 * Keeps one shared instance, created on first use, and looks channels up without adding an entry
 * for unknown ids.
 */
#include "device/global_data.h"

namespace device {

GlobalData& GlobalData::instance() {
  static GlobalData data;
  return data;
}

int GlobalData::currentChannel(const std::string& deviceId) const {
  const auto it = nvrCurrentData.find(deviceId);
  return it == nvrCurrentData.end() ? -1 : it->second;
}

}  // namespace device
