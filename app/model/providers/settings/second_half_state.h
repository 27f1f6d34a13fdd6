// What the schedule, detection, AI, image, zoom and firmware families of
// DeviceSettingProvider keep between operations: the NVR channel upgrade's fields.
// Created empty with the provider; a re-created provider starts empty.
#pragma once

#include <QDateTime>
#include <map>
#include <set>
#include <string>

namespace model {

struct SecondHalfState {
  // Start instant of a running NVR channel upgrade, per channel key.
  std::map<std::string, QDateTime> _nvrChnUpgradeStartAt;
  // Channel keys seen off line during their upgrade.
  std::set<std::string> _nvrChnUpgradeOfflineSeen;
  // Channel keys whose version check is under way.
  std::set<std::string> _nvrChnUpgradeChecking;
};

}  // namespace model
