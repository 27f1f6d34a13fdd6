/*
 * Stamps each log record with the shared clock's time as it is built, and joins a device's name
 * and id into one title.
 */
#include "widgets/management/device_log_entry.h"

#include "core/clock.h"

namespace widgets {

DeviceLogEntry::DeviceLogEntry(std::string deviceId, std::string deviceName, std::string message, bool isSuccess)
    : deviceId(std::move(deviceId)),
      deviceName(std::move(deviceName)),
      message(std::move(message)),
      isSuccess(isSuccess),
      timestamp(core::Clock::instance().now()) {}

std::string deviceTitle(const std::string& deviceId, const std::string& deviceName) {
  // Name "Hall" with id "A1" gives "Hall (A1)".
  return deviceName.empty() ? deviceId : deviceName + " (" + deviceId + ")";
}

}  // namespace widgets
