/*
 * Keeps one map of shared state objects per playing page, together with the list of keys assigned
 * on each. statesOf is the single place that turns a play type into a map, and its null answer is
 * what makes the other operations skip types without cells. Fields change inside the shared
 * objects while the map itself stays the same, so operations that must reach the map's observers
 * end with refreshStatesOf.
 */
#include "widgets/services/video_control_states.h"

#include <algorithm>

#include "logging/kq_log.h"

namespace widgets {

VideoControlStates::VideoControlStates() {
  for (int type : {kLivePlayType, kRecordPlayType, kCloudPlayType, kDeviceSetsPlayType})
    selectedVideoIndex.put(type, {});
}

ControlStates* VideoControlStates::getControlStatesByType(int type) {
  // The cast is sound because this method is not const, so the map it reaches is not const either.
  return const_cast<ControlStates*>(statesOf(type));
}

const ControlStates* VideoControlStates::statesOf(int type) const {
  switch (type) {
    case kLivePlayType:
      return &liveVideoControlStates;
    case kRecordPlayType:
      return &replayVideoControlStates;
    case kCloudPlayType:
      return &cloudReplayVideoControlStates;
    default:
      return nullptr;
  }
}

std::shared_ptr<VideoControlState> VideoControlStates::getVideoControlState(int type, int64_t key) const {
  const ControlStates* states = statesOf(type);
  if (!states) return nullptr;
  const auto* state = states->find(key);
  // Returns a shared pointer, so the caller's state stays alive even if the cell is removed from
  // the map meanwhile.
  return state ? *state : nullptr;
}

std::shared_ptr<VideoControlState> VideoControlStates::assignDeviceToVideo(int64_t key, int type) {
  std::shared_ptr<VideoControlState> created;
  if (ControlStates* states = getControlStatesByType(type); states && !states->contains(key)) {
    created = std::make_shared<VideoControlState>();
    if (key > 0) created->isPlaying.set(true);
    // An empty optional means that the control does not apply: live cells have no speed, replay
    // cells no talk.
    if (type == kLivePlayType) {
      created->isTalking.set(false);
      created->playSpeed.set(std::nullopt);
    } else {
      created->playSpeed.set(1.0);
      created->isTalking.set(std::nullopt);
    }
    states->put(key, created);
  }
  selectedVideoIndex.update([&](auto& lists) { lists[type].push_back(key); });
  return created;
}

void VideoControlStates::updateVideoControlState(int type, int64_t key, const ControlUpdate& values) {
  const auto state = getVideoControlState(type, key);
  if (!state) return;
  if (values.isListening) {
    state->isListening.set(*values.isListening);
    state->isListeningEnable.set(true);
  }
  if (type == kLivePlayType) {
    if (values.isTalking) state->isTalking.set(*values.isTalking);
    if (values.isDeviceTalkOnly) {
      state->isDeviceTalkOnly.set(*values.isDeviceTalkOnly);
      // The warning is cleared before a given message is set, so an update carrying both false and
      // a new message ends with the new message.
      if (!*values.isDeviceTalkOnly) state->deviceTalkWarningMessage.set(QString());
    }
    if (values.deviceTalkWarningMessage) state->deviceTalkWarningMessage.set(*values.deviceTalkWarningMessage);
    if (values.isOpeningTalk) state->isOpeningTalk.set(*values.isOpeningTalk);
  }
  if (values.isPlaying) state->isPlaying.set(*values.isPlaying);
  if (values.isRecording) state->isRecording.set(*values.isRecording);
  if (values.playbackSpeed && (type == kRecordPlayType || type == kCloudPlayType))
    state->playSpeed.set(*values.playbackSpeed);
}

void VideoControlStates::syncControlStateForVideoType(int type, int64_t key, const SoundSync& values) {
  if (key <= 0) return;
  auto state = assignDeviceToVideo(key, type);
  if (!state) state = getVideoControlState(type, key);
  if (!state) return;
  if (values.isListening) {
    state->isListening.set(*values.isListening);
    state->isListeningEnable.set(values.enabledCtlWidget.value_or(true));
  }
  if (values.audioVolume) state->audioVolume.set(*values.audioVolume);
  refreshStatesOf(type);
}

void VideoControlStates::updateVideoKey(int64_t oldKey, int64_t newKey, int type) {
  ControlStates* states = getControlStatesByType(type);
  if (!states || !states->contains(oldKey)) {
    KQLog::warn(QStringLiteral("警告: 原视频格子 %1 不存在").arg(oldKey));
    return;
  }
  if (oldKey == newKey) return;  // clearing the new key first would drop the state itself
  // Whatever the new key held is dropped first. Changing 5 to 9 removes the state of 9 and its
  // first place in the selection, then puts 9 where 5 first stood, so the order of assignment is
  // kept.
  states->remove(newKey);
  unselect(type, newKey);
  // The pointer is copied out because erasing the old key destroys the entry that find answered.
  const auto state = *states->find(oldKey);
  states->update([&](auto& map) {
    map.erase(oldKey);
    map[newKey] = state;
  });
  selectedVideoIndex.update([&](auto& lists) {
    auto& keys = lists[type];
    if (auto it = std::find(keys.begin(), keys.end(), oldKey); it != keys.end()) *it = newKey;
  });
  KQLog::info(QStringLiteral("视频格子已从 %1 更新到 %2").arg(oldKey).arg(newKey));
}

void VideoControlStates::removeVideoMapping(int64_t key, int type) {
  if (ControlStates* states = getControlStatesByType(type)) states->remove(key);
  unselect(type, key);
}

void VideoControlStates::unselect(int type, int64_t key) {
  const auto* keys = selectedVideoIndex.find(type);
  // An absent key returns before the update, which spares observers a needless notice and
  // guarantees that the erase below gets a valid iterator.
  if (!keys || std::find(keys->begin(), keys->end(), key) == keys->end()) return;
  selectedVideoIndex.update([&](auto& lists) {
    auto& list = lists[type];
    list.erase(std::find(list.begin(), list.end(), key));
  });
}

void VideoControlStates::_initializeControlStates(int type) {
  if (type == kLivePlayType) {
    for (const auto& [key, state] : liveVideoControlStates.value()) {
      state->playSpeed.set(std::nullopt);
      // This tests whether the optional holds a value, not whether talk is on: true and false both
      // stay, and only an unknown state becomes false.
      if (!state->isTalking.value()) state->isTalking.set(false);
    }
  } else if (type == kRecordPlayType || type == kCloudPlayType) {
    for (const auto& [key, state] : statesOf(type)->value()) {
      // Likewise only a missing speed is filled in; a cell at 2.0 keeps it.
      if (!state->playSpeed.value()) state->playSpeed.set(1.0);
      state->isTalking.set(std::nullopt);
    }
  } else {
    return;
  }
  refreshSelection();
}

void VideoControlStates::_refreshControlStates(int type) {
  if (type == kRecordPlayType || type == kCloudPlayType) refreshStatesOf(type);
}

void VideoControlStates::refreshStatesOf(int type) {
  // The empty update changes no entry and serves only to notify.
  if (ControlStates* states = getControlStatesByType(type)) states->update([](auto&) {});
}

}  // namespace widgets
