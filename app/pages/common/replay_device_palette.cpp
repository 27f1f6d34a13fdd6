/*
 * Looks up a device's colour in a fixed table that repeats after six entries.
 */
#include "pages/common/replay_device_palette.h"

namespace pages {

QRgb replayDeviceColor(int index) {
  static constexpr QRgb kPalette[] = {0xFF2195F3, 0xFF4CAF4F, 0xFFFF9900, 0xFF9B27B0, 0xFFE91E62, 0xFF009687};
  // In C++ -1 % 6 is -1; adding 6 makes it entry 5.
  return kPalette[((index % 6) + 6) % 6];
}

}  // namespace pages
