// What a 4G camera's mobile-information reply says and its reader: the operator, the
// signal, the card's ICCID, VSIM and IMEI, and the 4G mode text.
#pragma once

#include <optional>
#include <string>

#include "device/reply_map.h"

namespace device {

enum class MobileNetwork { none, china_mobile, china_unicom, china_telecom };
std::string toString(MobileNetwork network);

struct MobileValues {
  // Reads the fields below; an operator code outside the known ones keeps the last.
  void readMobileInfo(const ReplyMap& map);

  std::optional<MobileNetwork> mobileNetwork;
  int mobileSingle = 0;
  std::optional<std::string> mobileICCID;
  std::optional<std::string> mobileVSIM;
  std::optional<std::string> mobileIMEI;
  std::optional<std::string> modeStr4g;
};

}  // namespace device
