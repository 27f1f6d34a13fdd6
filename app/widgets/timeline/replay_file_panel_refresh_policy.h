// When the replay file panel of a playback page reloads a device's recordings of a
// day: each page keeps the time its last load of a device and day ended, under loadKey.
#pragma once

#include <QDate>
#include <map>
#include <string>

#include "core/clock.h"

namespace widgets {

class ReplayTimelineFilePanelRefreshPolicy {
 public:
  using LoadTimes = std::map<std::string, core::PreciseTime>;

  // device id + "-" + year + "-" + month + "-" + day, without leading zeros.
  static std::string loadKey(const std::string& deviceId, const QDate& day);
  // Not while the device loads; otherwise when nothing was loaded, or the load lies
  // 300 s or more back, or in the future (the clock was set back).
  static bool shouldAutoRefresh(const QDate& day, const std::string& deviceId, bool loading, const LoadTimes& times);
};

}  // namespace widgets
