// Answers for the mobile-facility channels that the app logic still calls on the
// desktop: device information, the local time zone and the advertising identifier.
#pragma once

#include <memory>
#include <string>

#include "engine/encodable_value.h"

namespace engine {
class BinaryMessenger;
class MethodChannel;
}  // namespace engine

namespace runner {

engine::EncodableMap BuildAndroidDeviceInfo();
engine::EncodableMap BuildIosDeviceInfo();

// Fallback name of a zone by its offset east of UTC in minutes (daylight time included).
std::string TimezoneNameForOffset(int offset_minutes);
// The system's IANA zone id; the offset table only when the system names none.
std::string LocalTimezoneName();

// Each returns the registered channel; the caller keeps it until the process ends.
std::unique_ptr<engine::MethodChannel> RegisterDeviceInfoChannel(engine::BinaryMessenger* messenger);
std::unique_ptr<engine::MethodChannel> RegisterNativeTimezoneChannel(engine::BinaryMessenger* messenger);
std::unique_ptr<engine::MethodChannel> RegisterMsaSdkChannel(engine::BinaryMessenger* messenger);

}  // namespace runner
