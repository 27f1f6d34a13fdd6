#include "device/records/card_log.h"

namespace device {
namespace {

constexpr size_t kShownLength = 80;

}  // namespace

std::string shownDeviceText(std::string_view text) {
  std::string shown(text.substr(0, kShownLength));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (text.size() > kShownLength) shown += "...";
  return shown;
}

}  // namespace device
