// Carries the control states of a device's replay cells across a change of source:
// when a replay page starts another file or day on a device's cells, the cells keep
// their sound, volume, speed, resolution and zoom. The page preserves copies before it
// starts the new source and the cells take them back as they start playing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/services/video_cell_maps.h"
#include "widgets/services/video_control_states.h"

namespace widgets {

class ReplaySourceSwitch {
 public:
  // The speed a scrub was settled on before a switch, and the cell it was scrubbed on.
  struct ScrubbedSpeed {
    double speed = 1.0;
    int64_t key = 0;
    bool operator==(const ScrubbedSpeed&) const = default;
  };
  // Play type → device id → position in the device's cell list → the preserved copy.
  using PendingStates = std::map<int, std::map<std::string, std::map<int, std::shared_ptr<VideoControlState>>>>;

  ReplaySourceSwitch(VideoCellMaps& cells, VideoControlStates& states) : cells_(cells), states_(states) {}
  ReplaySourceSwitch(const ReplaySourceSwitch&) = delete;
  ReplaySourceSwitch& operator=(const ReplaySourceSwitch&) = delete;

  PendingStates _pendingReplayControlStates;

  // Before a new source on the device's cells (type 1 or 2): ends any speed scrub of
  // them (the first cell that was scrubbing settles every cell on its base speed, and
  // that speed is answered with its cell), then keeps a copy of the state of every
  // real cell (key above 0) under its position in the device's cell list, replacing
  // copies kept before for the device.
  std::optional<ScrubbedSpeed> preserveReplayControlStateForSourceSwitch(int type, const std::string& deviceId);
  // Forgets the copies kept for the devices (replay stopped).
  void discardReplayControlStateForSourceSwitch(int type, const std::vector<std::string>& deviceIds);
  // A cell of the device started playing at `slot` of its cell list: gives it a state
  // when it has none and takes back the copy kept for the slot, else the one kept
  // under -1, else the only one left; isPlaying follows the key (above 0 plays).
  // Null when the type has no cells.
  std::shared_ptr<VideoControlState> assignReplayDeviceToVideoAfterSourceSwitch(int64_t key, int slot,
                                                                                const std::string& deviceId, int type);
  // Copies listening, listening enabled, volume, speed, resolution, display scale and
  // display offset, in this order.
  static void _applyReplayControlState(const VideoControlState& from, VideoControlState& to);

 private:
  // The copy to take for `slot` out of the device's kept copies; emptied maps go.
  std::shared_ptr<VideoControlState> takePending(int type, const std::string& deviceId, int slot);

  VideoCellMaps& cells_;
  VideoControlStates& states_;
};

}  // namespace widgets
