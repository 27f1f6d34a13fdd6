// The description of a device that the app hands to its device player, and the
// values the player takes from it. Replaced as a whole (copy on write): readers on
// pool threads keep the snapshot they took while the UI thread installs a new one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace device_player {

using DescriptionMap = std::map<std::string, std::string>;

struct DeviceFacts {
  DescriptionMap info;
  std::string deviceId;
  bool isNvr = false;
  int32_t audioRate = 8000;
  bool talkG711 = true;
};

class DeviceDescription {
 public:
  DeviceDescription();
  // The rules of a new description: the same device keeps its interleave settings
  // when the new map lacks them; the facts are read from the new map.
  void Update(const DescriptionMap& info);
  std::string Value(const std::string& key, const std::string& fallback) const;
  // The current facts; they stay valid (and unchanged) however often Update runs.
  std::shared_ptr<const DeviceFacts> Snapshot() const;

 private:
  mutable std::mutex mutex_;  // guards the pointer, never the facts
  std::shared_ptr<const DeviceFacts> facts_;
};

// True unless empty or, ignoring case, "0", "false" or "null".
bool IsTruthyText(const std::string& text);
// How many camera tracks a cloud recording's single video stream interleaves: the
// decimal "cloud_interleaved_video_stream_count" (1 when missing), 2 for a value of
// at most 1 with a true "cloud_interleaved_binocular", never below 1.
int32_t CloudInterleaveCount(const DescriptionMap& info);

}  // namespace device_player
