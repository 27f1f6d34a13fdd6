// The cloud tab's sound: a cell's listen switch (with the question whether the other
// devices' sound closes, and the remembered answer), a cell's volume, and the close of
// a device's sound when its replay stops. The player does the sound; this part tells it
// which device to switch and keeps the tab's per-device control states and the cells'
// states in step with the player's answers. It reaches the player, the device list and
// the cells through the ports it is given.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_cloud_play/cloud_replay_command_result.h"

namespace player_binding {
class VideoControlState;
}

namespace pages {

class AppCloudPlayState;

namespace cloud_play {

struct CloudAudioPorts {
  // The device a cell shows, none for an empty cell.
  std::function<std::optional<std::string>(int64_t textureId)> deviceOfTexture;
  // The device's client handle; none when the device list or the store does not hold it.
  std::function<std::optional<int64_t>(const std::string& deviceId)> clientHandle;
  // The device's cells (texture ids above 0), none when it has no cell list.
  std::function<std::optional<std::vector<int64_t>>(const std::string& deviceId)> cellsOf;
  std::function<QCoro::Task<bool>(int64_t handle, bool on)> switchAudio;
  std::function<QCoro::Task<bool>(int64_t handle, int volume)> setAudioVolume;
  std::function<int(int64_t handle)> storedVolume;
  // The cells' control states in the active play mode.
  std::function<void(int64_t textureId, bool listening)> setCellListening;
  std::function<void(int64_t textureId, int volume)> setCellVolume;
  // The question whether the others' sound closes: true "是", false "否", none closed
  // otherwise; `remember` is set when the box was ticked.
  std::function<QCoro::Task<std::optional<bool>>(bool* remember)> askCloseOthers;
  // For the AI command: whether the device's cloud replay plays, and the cells' sound
  // states of the cloud type.
  std::function<bool(const std::string& deviceId)> isReplayPlaying;
  std::function<void(int64_t textureId, std::optional<bool> listening, std::optional<int> volume)> syncCellSound;
};

class CloudReplayAudio final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxVolume = 150;

  CloudReplayAudio(AppCloudPlayState& state, CloudAudioPorts ports, QObject* parent = nullptr);

  QCoro::Task<void> toggleAudioListen(int64_t textureId, bool on);
  // The dialog's answer, stored as the remembered one when the box was ticked.
  QCoro::Task<std::optional<bool>> questionDialogSwitchAudio();
  QCoro::Task<bool> setAudioVolume(int64_t textureId, int volume);
  int getAudioVolume(int64_t textureId) const;
  // Before the device's replay is quit; the device ends not listening even when the
  // player refuses.
  QCoro::Task<void> closeCloudReplayAudio(std::string deviceId, int64_t handle);
  // The AI command's sound of a playing device: the switch (an unset or "close" remembered
  // answer closes the others first, one after another) and the volume, each when given.
  // `deviceBlock` starts the result's data.
  QCoro::Task<CloudReplayCommandResult> applyDeviceCloudReplayAudioForAi(std::string deviceId,
                                                                        nlohmann::ordered_json deviceBlock,
                                                                        std::optional<bool> enabled,
                                                                        std::optional<int> volumePercent);
  QCoro::Task<void> closeOtherCloudReplayAudioForAi(std::string deviceId);

 private:
  std::shared_ptr<player_binding::VideoControlState> controlStateOf(const std::string& deviceId);
  std::optional<int64_t> usableHandle(const std::string& deviceId) const;
  QCoro::Task<void> closeListening(std::string deviceId);

  AppCloudPlayState& state_;
  CloudAudioPorts ports_;
};

}  // namespace cloud_play
}  // namespace pages
