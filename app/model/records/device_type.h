// The kinds of device the app can add, by position, and what each is called when it
// is sent to the cloud.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace model {

// The positions are part of the contract: 5 and 6 are kinds that cannot be added and
// keep their places so that smoke stays at 7.
enum class DeviceType { qrt8 = 0, qrt3 = 1, doorbell = 2, net = 3, ap = 4, unnamed5 = 5, unnamed6 = 6, smoke = 7 };

inline constexpr int position(DeviceType type) { return static_cast<int>(type); }
// "DeviceType." and the member name.
std::string toString(DeviceType type);

// The model code and type code sent with a device of the kind when it is added to the
// account; none for the kinds that cannot be added.
struct DeviceAddCodes {
  std::string_view modelCode;
  std::string_view typeCode;
};
std::optional<DeviceAddCodes> addCodesOf(DeviceType type);

class DeviceTypeModel {
 public:
  explicit DeviceTypeModel(DeviceType type) : type_(type) {}
  DeviceType type() const { return type_; }

 private:
  DeviceType type_;
};

}  // namespace model
