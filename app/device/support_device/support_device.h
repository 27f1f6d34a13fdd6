// Records of the supported-model catalogue: device types and the models in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/support_device/device_icons.h"
#include "device/support_device/support_base.h"
#include "device/support_mode.h"

namespace device {

// A model's add modes; an entry is none for a code the app does not know.
using SupportModes = std::vector<std::optional<SupportModeType>>;

struct SupportDeviceFields {
  std::optional<int64_t> typeKey;  // the key of the device type it belongs to
  std::optional<std::string> deviceType;
  std::optional<std::string> deviceModel;  // the model code matching compares
  std::optional<std::string> image;        // file name; the record keeps its asset path
  int64_t iconData = 0;
  std::optional<SupportModes> supportModes;
  LocalizedText name;
  LocalizedText desc;
};

class SupportDevice : public SupportBase {
 public:
  static constexpr const char* kImageFolder = "packages/app_devices/images/";

  // Without a mode list the record's list is `mode` alone (none without a mode).
  explicit SupportDevice(SupportDeviceFields fields, std::optional<SupportModeType> mode = std::nullopt);

  const std::optional<int64_t>& typeKey() const { return typeKey_; }
  const std::optional<std::string>& deviceType() const { return deviceType_; }
  const std::optional<std::string>& deviceModel() const { return deviceModel_; }
  // "packages/app_devices/images/" + the file name (a Qt resource under ":/").
  const std::optional<std::string>& image() const { return image_; }
  DeviceIconData iconData() const { return DeviceIcons::getIconData(iconData_); }
  const std::optional<SupportModes>& supportModes() const { return supportModes_; }
  bool supports(SupportModeType mode) const;
  const std::optional<std::string>& defaultDesc() const { return desc_.defaultText(); }
  // The description in `language`, else the default one, else the empty text.
  std::string getDisplayDesc(const std::string& language) const { return desc_.get(language); }

  // The same fields; the display-name cache goes along, the description cache starts empty.
  SupportDevice copy(std::optional<SupportModeType> mode) const;

 private:
  std::optional<int64_t> typeKey_;
  std::optional<std::string> deviceType_;
  std::optional<std::string> deviceModel_;
  std::optional<std::string> image_;
  int64_t iconData_ = 0;
  std::optional<SupportModes> supportModes_;
  LocalizedText desc_;
};

class SupportDeviceType : public SupportBase {
 public:
  SupportDeviceType(int64_t key, LocalizedText name) : SupportBase(std::move(name)), key_(key) {}
  int64_t key() const { return key_; }
  std::vector<SupportDevice> supportDevices;

 private:
  int64_t key_;
};

}  // namespace device
