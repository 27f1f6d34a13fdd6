// The process-wide record of the NVR channel the user works with, per NVR id; the
// command writer addresses commands to that channel. UI thread only.
#pragma once

#include <map>
#include <string>

namespace device {

class GlobalData {
 public:
  static GlobalData& instance();

  // NVR id -> channel; -1 (or no entry) addresses the NVR itself.
  std::map<std::string, int> nvrCurrentData;

  int currentChannel(const std::string& deviceId) const;

 private:
  GlobalData() = default;
};

}  // namespace device
