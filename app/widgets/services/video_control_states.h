// The control state of every video cell of the three playing pages, one map per play
// type, and the cells each type has assigned. The cell overlays observe the states;
// the pages change them through the operations here.
//
// Play types are the codes the pages and maps use: 0 live, 1 device recording,
// 2 cloud, 3 device settings (no cells). Other codes are accepted and change nothing.
// Video keys are texture ids; only keys above 0 name a real cell.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "video_grid/video_grid_config.h"
#include "widgets/services/play_types.h"

namespace widgets {

using player_binding::VideoControlState;
using video_grid::ControlStates;

class VideoControlStates {
 public:
  // Values a page sets on a cell; each only when given.
  struct ControlUpdate {
    std::optional<bool> isPlaying;
    std::optional<bool> isListening;  // also enables listening
    std::optional<bool> isRecording;
    std::optional<bool> isTalking;                    // live only
    std::optional<bool> isDeviceTalkOnly;             // live only; not true clears the warning
    std::optional<QString> deviceTalkWarningMessage;  // live only
    std::optional<bool> isOpeningTalk;                // live only
    std::optional<double> playbackSpeed;              // replay types only
  };
  // The sound values a page copies onto a cell.
  struct SoundSync {
    std::optional<bool> isListening;
    std::optional<bool> enabledCtlWidget;  // listening enabled; true when not given
    std::optional<int> audioVolume;
  };

  VideoControlStates();
  VideoControlStates(const VideoControlStates&) = delete;
  VideoControlStates& operator=(const VideoControlStates&) = delete;

  ControlStates liveVideoControlStates;
  ControlStates replayVideoControlStates;
  ControlStates cloudReplayVideoControlStates;
  // Play type → the keys assigned on that page, in order of assignment (a key may
  // appear more than once). Every type starts with an empty list.
  core::RxMap<int, std::vector<int64_t>> selectedVideoIndex;

  // The control-state map of types 0..2; null for any other.
  ControlStates* getControlStatesByType(int type);
  std::shared_ptr<VideoControlState> getVideoControlState(int type, int64_t key) const;

  // Gives the cell a control state of `type` when it has none and answers the new
  // state (null when one existed or the type has none); the key is appended to the
  // type's selected cells in every case.
  std::shared_ptr<VideoControlState> assignDeviceToVideo(int64_t key, int type);
  void updateVideoControlState(int type, int64_t key, const ControlUpdate& values);
  // Makes sure a real cell (key above 0) has a state and copies the sound values onto it.
  void syncControlStateForVideoType(int type, int64_t key, const SoundSync& values);
  // Moves a cell's state and selection to the new texture the player gave the cell.
  void updateVideoKey(int64_t oldKey, int64_t newKey, int type);
  // Forgets a cell: its state and its first place among the type's selected cells.
  void removeVideoMapping(int64_t key, int type);
  // Tells the observers of a replay page's map (types 1 and 2) that its states changed;
  // nothing for other types.
  void _refreshControlStates(int type);

 protected:
  // Puts the defaults of `type` on every state of its page after a switch to it:
  // replay cells get a speed (1.0 when none) and no talk, live cells no speed and
  // talk off when unknown; then the selection is refreshed. Device settings change
  // nothing.
  void _initializeControlStates(int type);

 private:
  const ControlStates* statesOf(int type) const;
  // Notifies the observers of the map of types 0..2.
  void refreshStatesOf(int type);
  // Drops the first occurrence of `key` from the type's list and notifies; no notice
  // when it was not there.
  void unselect(int type, int64_t key);
  void refreshSelection() {
    selectedVideoIndex.update([](auto&) {});
  }
};

}  // namespace widgets
