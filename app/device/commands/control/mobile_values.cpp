#include "device/commands/control/mobile_values.h"

#include "device/records/record_values.h"

namespace device {

std::string toString(MobileNetwork network) {
  constexpr const char* kNames[] = {"none", "china_mobile", "china_unicom", "china_telecom"};
  return std::string("MobileNetwork.") + kNames[static_cast<int>(network)];
}

void MobileValues::readMobileInfo(const ReplyMap& map) {
  const int code = wholeOrZero(textIn(map, "operator"));
  if (code >= 0 && code <= 3) mobileNetwork = static_cast<MobileNetwork>(code);
  mobileSingle = wholeOrZero(textIn(map, "signal"));
  mobileICCID = textIn(map, "iccid");
  mobileVSIM = textIn(map, "vsim");
  mobileIMEI = textIn(map, "imei");
  const auto mode = textIn(map, "mode_str_4g");
  modeStr4g = mode && !mode->empty() ? mode : std::nullopt;
}

}  // namespace device
