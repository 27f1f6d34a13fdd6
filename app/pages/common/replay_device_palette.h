// The six colours the replay tabs give their selected devices (timeline rows, device
// dots, cell borders).
#pragma once

#include <QtGui/qrgb.h>

namespace pages {

// The palette entry of `index` modulo 6, taken as a non-negative remainder.
QRgb replayDeviceColor(int index);

}  // namespace pages
