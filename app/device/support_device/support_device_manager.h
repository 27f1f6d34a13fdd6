// The supported-model catalogue: device types and their models from the two packaged
// JSON files, loaded on first use and kept; and the one question it answers, which
// model fits a device given its model code and add mode. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "device/support_device/support_device.h"

namespace device {

using SupportDeviceTypes = std::vector<SupportDeviceType>;

class SupportDeviceManager {
 public:
  static constexpr const char* kTypeFile = "packages/app_devices/config/support_device_type.json";
  static constexpr const char* kDeviceFile = "packages/app_devices/config/support_device.json";

  // The bytes of a packaged file by its asset path; none when it cannot be read.
  using AssetReader = std::function<std::optional<std::string>(std::string_view path)>;

  // The one manager, over the app's Qt resources (":/" + asset path).
  static SupportDeviceManager& getInstance();
  explicit SupportDeviceManager(AssetReader reader);

  // The device types with their models, loaded on the first successful call and kept.
  // A file that cannot be read, is not a JSON array of objects, or holds a type without
  // an integer "key" or a model without "iconData" or "modeType" (or a member of the
  // wrong kind) is an error; nothing is kept and the next call loads again.
  core::Result<std::shared_ptr<const SupportDeviceTypes>> getSupportDeviceType();

  // The model that fits: with a mode, among the models listing it (as copies made
  // with the mode); without one, among all. One candidate is the answer whatever its
  // code; of several, the first with `deviceModel` equal to `model`; else none.
  core::Result<std::optional<SupportDevice>> matchSupportDevice(const std::string& model,
                                                                std::optional<SupportModeType> mode);

 private:
  AssetReader reader_;
  std::shared_ptr<const SupportDeviceTypes> types_;
};

}  // namespace device
