/*
 * Moves control states over a source switch in two halves that meet in
 * _pendingReplayControlStates. preserveReplayControlStateForSourceSwitch fills it before the new
 * source starts, and assignReplayDeviceToVideoAfterSourceSwitch empties it copy by copy as cells
 * start; discardReplayControlStateForSourceSwitch drops what is no longer wanted. The texture key
 * of a cell may change in between, so copies are filed by position in the device's cell list.
 */
#include "widgets/services/replay_source_switch.h"

namespace widgets {

std::optional<ReplaySourceSwitch::ScrubbedSpeed> ReplaySourceSwitch::preserveReplayControlStateForSourceSwitch(
    int type, const std::string& deviceId) {
  const VideoCellMaps::CellsByDevice* byDevice = cells_.replayCellsOf(type);
  if (!byDevice) return std::nullopt;
  const std::vector<int64_t>* listed = byDevice->find(deviceId);
  if (!listed || listed->empty()) return std::nullopt;
  struct Cell {
    int position;
    int64_t key;
    std::shared_ptr<VideoControlState> state;
  };
  std::vector<Cell> cells;  // the real cells with a state
  // Positions count the skipped places too: a list of 11, 0, 13 gives copies under 0 and 2, which
  // keeps them in line with the slots used on return.
  for (size_t position = 0; position < listed->size(); ++position) {
    const int64_t key = (*listed)[position];
    if (key <= 0) continue;
    if (auto state = states_.getVideoControlState(type, key)) cells.push_back({static_cast<int>(position), key, state});
  }

  std::optional<ScrubbedSpeed> scrubbed;
  // The loop does not stop at the first hit, since every cell has to end its scrub; only the first
  // settled speed is kept.
  for (const Cell& cell : cells) {
    const std::optional<double> settled = cell.state->finishSpeedScrubbing();
    if (settled && !scrubbed) scrubbed = ScrubbedSpeed{*settled, cell.key};
  }
  if (scrubbed) {
    for (const Cell& cell : cells) (void)cell.state->finishSpeedScrubbing(scrubbed->speed);
    states_._refreshControlStates(type);
  }

  // Copies are made after the speeds are settled, so they carry the common speed. They are
  // separate objects, and later changes to the cells do not reach them.
  std::map<int, std::shared_ptr<VideoControlState>> copies;
  for (const Cell& cell : cells) {
    auto copy = std::make_shared<VideoControlState>();
    _applyReplayControlState(*cell.state, *copy);
    copies[cell.position] = std::move(copy);
  }
  if (!copies.empty()) _pendingReplayControlStates[type][deviceId] = std::move(copies);
  return scrubbed;
}

void ReplaySourceSwitch::discardReplayControlStateForSourceSwitch(int type, const std::vector<std::string>& deviceIds) {
  auto byType = _pendingReplayControlStates.find(type);
  if (byType == _pendingReplayControlStates.end()) return;
  for (const std::string& id : deviceIds) byType->second.erase(id);
  if (byType->second.empty()) _pendingReplayControlStates.erase(byType);
}

std::shared_ptr<VideoControlState> ReplaySourceSwitch::assignReplayDeviceToVideoAfterSourceSwitch(
    int64_t key, int slot, const std::string& deviceId, int type) {
  auto state = states_.assignDeviceToVideo(key, type);
  // assignDeviceToVideo answers null for a cell that already has a state, so the existing one is
  // fetched.
  if (!state) state = states_.getVideoControlState(type, key);
  if (!state) return nullptr;
  if (const auto preserved = takePending(type, deviceId, slot)) _applyReplayControlState(*preserved, *state);
  state->isPlaying.set(key > 0);
  states_._refreshControlStates(type);
  return state;
}

std::shared_ptr<VideoControlState> ReplaySourceSwitch::takePending(int type, const std::string& deviceId, int slot) {
  auto byType = _pendingReplayControlStates.find(type);
  if (byType == _pendingReplayControlStates.end()) return nullptr;
  auto byDevice = byType->second.find(deviceId);
  if (byDevice == byType->second.end()) return nullptr;
  auto& copies = byDevice->second;
  auto found = copies.find(slot);
  if (found == copies.end()) found = copies.find(-1);
  // With copies under 0 and 2, slot 2 takes its own; a later slot 5 then matches nothing but still
  // gets copy 0 as the last one left.
  if (found == copies.end() && copies.size() == 1) found = copies.begin();
  std::shared_ptr<VideoControlState> taken;
  if (found != copies.end()) {
    taken = found->second;
    copies.erase(found);
  }
  // Each copy is handed out once. The reference copies is invalid after this erase, so the result
  // was moved into taken before it.
  if (copies.empty()) byType->second.erase(byDevice);
  if (byType->second.empty()) _pendingReplayControlStates.erase(byType);
  return taken;
}

// Playing, recording and talk are left out: they belong to the running stream, and isPlaying is
// set from the key by the caller.
void ReplaySourceSwitch::_applyReplayControlState(const VideoControlState& from, VideoControlState& to) {
  to.isListening.set(from.isListening.value());
  to.isListeningEnable.set(from.isListeningEnable.value());
  to.audioVolume.set(from.audioVolume.value());
  to.playSpeed.set(from.playSpeed.value());
  to.resolution.set(from.resolution.value());
  to.displayScale.set(from.displayScale.value());
  to.displayOffset.set(from.displayOffset.value());
}

}  // namespace widgets
