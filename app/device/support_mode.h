// The add modes of the supported-device catalogue: the codes device-list entries
// carry in their "mode" and the add-mode type each stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

enum class SupportModeType { NEW_SONIC, NEW_SONIC_LAN, MOBILE_NETWORK, MOBILE_LONG_NETWORK };

class SupportMode {
 public:
  // The type of an add-mode code; none for the empty text or an unknown code.
  static std::optional<SupportModeType> getAddModeType(std::string_view code);
  // The type of each code (none for an unknown one); none for an empty list.
  static std::optional<std::vector<std::optional<SupportModeType>>> getModeTypes(const std::vector<std::string>& codes);
};

}  // namespace device
