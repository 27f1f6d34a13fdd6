/*
 * Asks the player to switch a device's sound or set its volume, then writes the answer to the
 * device's control state and its cells. A texture id is resolved to a device id and then to a
 * client handle through the ports, and a missing link ends the request early. The user's path may
 * ask about the other devices' sound, while the AI path hands lambdas to the replay_sound helpers
 * and turns their outcome into a command result. Player calls are awaited, so this object may be
 * gone afterwards; coroutines that touch members after a wait take a guard first and check it
 * before going on.
 */
#include "pages/app_cloud_play/cloud_replay_audio.h"

#include <algorithm>

#include "core/coro.h"
#include "pages/common/replay_ai_sound.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "player_binding/video_control_state.h"
#include "translations/tr.h"

namespace pages::cloud_play {

// The state is held by reference, so it must outlive this object.
CloudReplayAudio::CloudReplayAudio(AppCloudPlayState& state, CloudAudioPorts ports, QObject* parent)
    : QObject(parent), state_(state), ports_(std::move(ports)) {}

// Never returns null: a missing entry, or one that holds a null pointer, is replaced by a fresh
// control state that is also stored in the map.
std::shared_ptr<player_binding::VideoControlState> CloudReplayAudio::controlStateOf(const std::string& deviceId) {
  if (const auto* found = state_.deviceControlStates.find(deviceId); found && *found) return *found;
  auto made = std::make_shared<player_binding::VideoControlState>();
  state_.deviceControlStates.update([&](auto& map) { map[deviceId] = made; });
  return made;
}

// A handle of zero or below counts as no handle, as does an unset port, so callers have a single
// case to test.
std::optional<int64_t> CloudReplayAudio::usableHandle(const std::string& deviceId) const {
  const auto handle = ports_.clientHandle ? ports_.clientHandle(deviceId) : std::nullopt;
  if (!handle || *handle <= 0) return std::nullopt;
  return handle;
}

QCoro::Task<void> CloudReplayAudio::toggleAudioListen(int64_t textureId, bool on) {
  auto self = core::guard(this);
  const auto deviceId = ports_.deviceOfTexture(textureId);
  if (!deviceId) co_return;
  const auto handle = usableHandle(*deviceId);
  if (!handle) co_return;
  const bool switched = co_await ports_.switchAudio(*handle, on);
  CORE_GUARD_OR_RETURN(self);
  // Cells are read after the player's answer, so the update reaches those the device has now.
  // Without a cell list the control state stays untouched too.
  const auto cells = ports_.cellsOf(*deviceId);
  if (!switched || !cells) co_return;

  if (on) {
    // The ids are copied out because the question below suspends, and the map may change while it
    // is open.
    std::vector<std::string> listening;
    for (const auto& [id, control] : state_.deviceControlStates.value())
      if (control && control->isListening.value()) listening.push_back(id);
    if (!listening.empty()) {
      // A remembered yes or no skips the question. When nothing is remembered the user is asked,
      // and a dialog closed without an answer counts as no, so the other devices keep their sound.
      bool closeOthers = state_.awaysCloseOtherAudioWhenOpenAudio.value_or(false);
      if (!state_.awaysCloseOtherAudioWhenOpenAudio) {
        closeOthers = (co_await questionDialogSwitchAudio()).value_or(false);
        CORE_GUARD_OR_RETURN(self);
      }
      // Every close starts now; none is waited for.
      if (closeOthers)
        for (const auto& id : listening) core::launch(closeListening(id), "cloud replay sound close");
    }
  }
  controlStateOf(*deviceId)->isListening.set(on);
  // The flag sits inside the shared control object, so setting it does not change the map itself;
  // this update with an empty change goes through the map as well.
  state_.deviceControlStates.update([](auto&) {});
  for (int64_t cell : *cells) ports_.setCellListening(cell, on);
}

// Takes the id by value because toggleAudioListen launches this without waiting, and the list the
// id came from is gone before the player answers. If the player refuses, the device stays marked
// as listening.
QCoro::Task<void> CloudReplayAudio::closeListening(std::string deviceId) {
  auto self = core::guard(this);
  const auto handle = usableHandle(deviceId);
  if (!handle) co_return;
  const bool closed = co_await ports_.switchAudio(*handle, false);
  CORE_GUARD_OR_RETURN(self);
  if (!closed) co_return;
  controlStateOf(deviceId)->isListening.set(false);
  if (const auto cells = ports_.cellsOf(deviceId))
    for (int64_t cell : *cells) ports_.setCellListening(cell, false);
}

QCoro::Task<std::optional<bool>> CloudReplayAudio::questionDialogSwitchAudio() {
  auto self = core::guard(this);
  if (!ports_.askCloseOthers) co_return std::nullopt;
  // Lives in the coroutine frame, so the pointer given to the dialog stays valid while the
  // question is open.
  bool remember = false;
  const auto answer = co_await ports_.askCloseOthers(&remember);
  CORE_GUARD_OR_RETURN(self, answer);
  // A ticked box without an answer stores nothing. A ticked no is stored as false, which still
  // counts as remembered and stops later questions.
  if (answer && remember) state_.awaysCloseOtherAudioWhenOpenAudio = *answer;
  co_return answer;
}

QCoro::Task<bool> CloudReplayAudio::setAudioVolume(int64_t textureId, int volume) {
  auto self = core::guard(this);
  const auto deviceId = ports_.deviceOfTexture(textureId);
  const auto handle = deviceId ? usableHandle(*deviceId) : std::nullopt;
  if (!handle) co_return false;
  // The player, the control state and the cell get the same clamped number: 200 becomes 150 and -5
  // becomes 0.
  const int clamped = std::clamp(volume, 0, kMaxVolume);
  const bool set = co_await ports_.setAudioVolume(*handle, clamped);
  CORE_GUARD_OR_RETURN(self, false);
  if (set) {
    controlStateOf(*deviceId)->audioVolume.set(clamped);
    ports_.setCellVolume(textureId, clamped);
  }
  co_return set;
}

// Falls back to 100 when the cell has no device, the device has no usable handle or the port is
// unset.
int CloudReplayAudio::getAudioVolume(int64_t textureId) const {
  const auto deviceId = ports_.deviceOfTexture(textureId);
  const auto handle = deviceId ? usableHandle(*deviceId) : std::nullopt;
  return handle && ports_.storedVolume ? ports_.storedVolume(*handle) : 100;
}

QCoro::Task<void> CloudReplayAudio::closeCloudReplayAudio(std::string deviceId, int64_t handle) {
  auto self = core::guard(this);
  // Taken before the wait, so cells the device loses while the player works are still switched
  // off.
  const auto cells = ports_.cellsOf(deviceId);
  const auto* control = state_.deviceControlStates.find(deviceId);
  if (control && *control && (*control)->isListening.value()) {
    const bool closed = co_await ports_.switchAudio(handle, false);
    CORE_GUARD_OR_RETURN(self);
    if (closed && cells)
      for (int64_t cell : *cells) ports_.setCellListening(cell, false);
  }
  // Looks the control state up again instead of using the pointer from above, since the map may
  // have changed during the wait.
  controlStateOf(deviceId)->isListening.set(false);
}

namespace {

std::string notPlayingMessage() { return shell::trKey("云回放尚未播放，无法设置声音。").toStdString(); }
std::string notReadyMessage() { return shell::trKey("云回放播放器尚未准备好，无法设置声音。").toStdString(); }
replay_sound::AiSoundTexts aiSoundTexts() {
  // The texts are passed by position, so their order has to follow the fields of AiSoundTexts.
  return replay_sound::AiSoundTexts{"cloud_replay_audio_",
                                    notReadyMessage(),
                                    shell::trKey("云回放声音打开失败。").toStdString(),
                                    shell::trKey("云回放声音关闭失败。").toStdString(),
                                    shell::trKey("云回放声音音量设置失败。").toStdString(),
                                    shell::trKey("云回放声音设置已应用。").toStdString()};
}

}  // namespace

QCoro::Task<void> CloudReplayAudio::closeOtherCloudReplayAudioForAi(std::string deviceId) {
  replay_sound::CloseOthersSteps steps;
  steps.handleOf = [this](const std::string& id) { return usableHandle(id); };
  steps.switchOff = [this](int64_t handle) { return ports_.switchAudio(handle, false); };
  // Only the listening half is reported to the cells; the empty volume says that no new volume is
  // given.
  steps.markClosed = [this](const std::string& id) {
    controlStateOf(id)->isListening.set(false);
    if (const auto cells = ports_.cellsOf(id))
      for (int64_t cell : *cells) ports_.syncCellSound(cell, false, std::nullopt);
  };
  auto closing = replay_sound::closeOthersOneByOne(this, state_.deviceControlStates, std::move(deviceId), std::move(steps));
  co_await std::move(closing);
}

QCoro::Task<CloudReplayCommandResult> CloudReplayAudio::applyDeviceCloudReplayAudioForAi(
    std::string deviceId, nlohmann::ordered_json deviceBlock, std::optional<bool> enabled,
    std::optional<int> volumePercent) {
  nlohmann::ordered_json data = std::move(deviceBlock);
  // An unset port counts as not playing. This failure and the next share one code and differ in
  // their message, and both return the device block as data.
  if (!ports_.isReplayPlaying || !ports_.isReplayPlaying(deviceId))
    co_return CloudReplayCommandResult::failure("cloud_replay_audio_not_ready", notPlayingMessage(), data);
  const auto handle = usableHandle(deviceId);
  if (!handle) co_return CloudReplayCommandResult::failure("cloud_replay_audio_not_ready", notReadyMessage(), data);
  // A device without a cell list is still handled: the loops below run over nothing, and the
  // control state is updated all the same.
  const std::vector<int64_t> cells = ports_.cellsOf(deviceId).value_or(std::vector<int64_t>{});

  replay_sound::AiSoundSteps steps;
  // Unset means yes here, unlike in toggleAudioListen, because this path shows no dialog. Only a
  // remembered no leaves out the closing step.
  if (state_.awaysCloseOtherAudioWhenOpenAudio.value_or(true))
    steps.beforeSwitchOn = [this, deviceId] { return closeOtherCloudReplayAudioForAi(deviceId); };
  steps.switchAudio = [this, handle = *handle](bool on) { return ports_.switchAudio(handle, on); };
  steps.setVolume = [this, handle = *handle](int volume) { return ports_.setAudioVolume(handle, volume); };
  // Looks the control state up at each call, so the helper sees the flag as it is then and not as
  // it was when the command began.
  steps.listening = [this, deviceId] {
    const auto* held = state_.deviceControlStates.find(deviceId);
    return held && *held && (*held)->isListening.value();
  };
  steps.markListening = [this, deviceId, cells](bool on) {
    controlStateOf(deviceId)->isListening.set(on);
    state_.deviceControlStates.update([](auto&) {});
    for (int64_t cell : cells) ports_.syncCellSound(cell, on, std::nullopt);
  };
  steps.markVolume = [this, deviceId, cells](int volume) {
    controlStateOf(deviceId)->audioVolume.set(volume);
    for (int64_t cell : cells) ports_.syncCellSound(cell, std::nullopt, volume);
  };
  auto applying = replay_sound::applySoundForAi(this, aiSoundTexts(), std::move(steps), std::move(data), enabled,
                                                volumePercent);
  const replay_sound::AiSoundOutcome outcome = co_await std::move(applying);
  co_return CloudReplayCommandResult{outcome.ok, outcome.code, outcome.message, outcome.data};
}

}  // namespace pages::cloud_play
