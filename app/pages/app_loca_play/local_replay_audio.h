// The device-recording tab's sound: a cell's listen switch (with the cloud tab's
// question whether the others' sound closes, and its remembered answer), a cell's
// volume, the recordings that carry no sound (their cells' listen buttons disabled and
// the sound kept off), the sharing of one NVR's sound and volume among its channels,
// and the AI agent's sound command.
//
// Ids: a replay device id is a camera's id or an NVR channel's "<NVR id>_<n>"; the
// control state of a device sits under its main id (the camera's, or the NVR's for all
// its channels). The player plays the sound in its device-recording mode; every call
// names the main device's client handle (its session's, else the tab's temporary one)
// and, for a channel, the channel index.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_cloud_play/cloud_audio_switch_dialog.h"
#include "pages/app_loca_play/local_replay_command_result.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
class RecordFileModel;
}  // namespace model
namespace player_binding {
class AppPlayerDesktop;
class VideoControlState;
}  // namespace player_binding
namespace widgets {
class AppDeviceLogic;
struct NvrCompatibleInfo;
struct VideoCellMaps;
class VideoControlStates;
}  // namespace widgets

namespace pages {

class AppLocalPlayState;

namespace local_play {

// The device-recording play mode of every player call here.
inline constexpr int kRecordAudioMode = 1;

struct ReplayAudioTarget {
  int64_t clientPtr = 0;  // above 0
  int channel = -1;       // the NVR channel, -1 for a camera
  std::string replayDeviceId;
  std::string controlStateId;
  std::vector<int64_t> textureIds;
};

struct LocalAudioPorts {
  // What the device list knows of a main device: whether it lists it, and its
  // session's client handle.
  struct Entry {
    bool listed = false;
    std::optional<int64_t> sessionHandle;
  };
  // The device list's entry of a device or channel id (the NVR's for a channel); null
  // when none.
  std::function<std::shared_ptr<model::DeviceDesktop>(const std::string& id)> desktopOf;
  std::function<Entry(const std::string& mainId)> entryOf;
  std::function<QCoro::Task<bool>(int64_t handle, bool on, int channel)> switchAudio;
  std::function<QCoro::Task<bool>(int64_t handle, int volume, int channel)> setAudioVolume;
  // The volume last set for the handle, 100 when none.
  std::function<int(int64_t handle)> storedVolume;
  std::function<QCoro::Task<cloud_play::AudioSwitchAnswer>()> askCloseOthers;
  std::function<bool(const widgets::NvrCompatibleInfo& device)> isReplayPlaying;

  // The ports over the device list, the device store and the player.
  static LocalAudioPorts fromServices(widgets::AppDeviceLogic& devices, player_binding::AppPlayerDesktop& player,
                                      std::function<bool(const widgets::NvrCompatibleInfo&)> isReplayPlaying);
};

// "deviceId", "deviceName", "isNvr" and, for a channel, "channel": the start of the
// data of every AI replay command's result.
nlohmann::ordered_json localReplayDeviceBlock(const widgets::NvrCompatibleInfo& device);

class LocalReplayAudio final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxVolume = 150;
  using TextureIds = std::optional<std::vector<int64_t>>;

  // `cells` and `controls` are the video sync service's (it outlives the tab).
  LocalReplayAudio(AppLocalPlayState& state, widgets::VideoCellMaps& cells, widgets::VideoControlStates& controls,
                   LocalAudioPorts ports, QObject* parent = nullptr);

  // The listen button of a cell.
  QCoro::Task<void> toggleAudioListen(int64_t textureId, bool on);
  // The question; true closes the others. A ticked answer is remembered for the tab.
  QCoro::Task<std::optional<bool>> questionDialogSwitchAudio();
  // The player's answer; false when nothing was sent.
  QCoro::Task<bool> setAudioVolume(int64_t textureId, int volume);
  int getAudioVolume(int64_t textureId) const;
  // After a recording starts for the device, and when an NVR channel lands in a cell:
  // the cells' listen buttons follow whether the recording carries sound, and a device
  // that sounds with a sound-less recording is switched off.
  QCoro::Task<void> _applyReplayAudioAvailabilityForDeviceId(std::string replayDeviceId, TextureIds textureIds = {});
  bool _isReplayAudioSupportedForDeviceId(const std::string& replayDeviceId) const;
  std::shared_ptr<model::RecordFileModel> _currentReplayRecordForDeviceId(const std::string& replayDeviceId) const;
  std::optional<ReplayAudioTarget> _resolveReplayAudioTarget(int64_t textureId) const;
  std::optional<ReplayAudioTarget> _resolveReplayAudioTargetForDeviceId(const std::string& replayDeviceId,
                                                                        const TextureIds& textureIds = {}) const;
  std::optional<ReplayAudioTarget> _resolveLocalReplayAudioTargetForDevice(const model::DeviceModel& device) const;
  std::vector<std::shared_ptr<player_binding::VideoControlState>> _replayTextureStatesForControlState(
      const std::string& controlStateId) const;
  bool _hasReplayTextureAudioEnabledForControlState(const std::string& controlStateId) const;
  bool _hasReplayTextureListeningForControlState(const std::string& controlStateId) const;
  static void _hideReplayAudioVolumeOverlay(player_binding::VideoControlState& control);
  // Every cell of every channel of the NVR of the id; empty for anything but an NVR.
  std::vector<int64_t> getAllTextureIdsByMainNvrId(const std::string& id) const;
  // Every cell of the channel's NVR marked silent, its button as it was.
  void changedNvrOtherChildChannelAudioState(const std::string& channelId);
  QCoro::Task<void> _closeOtherLocalReplayAudioForAi(std::string controlStateId);
  // The AI agent's sound for a playing camera or NVR channel.
  QCoro::Task<LocalReplayCommandResult> applyDeviceLocalReplayAudioForAi(std::shared_ptr<model::DeviceModel> device,
                                                                         std::optional<bool> enabled,
                                                                         std::optional<int> volumePercent);

 private:
  std::optional<int64_t> clientHandleOf(const std::string& mainId) const;
  // None when the main device has no usable client handle.
  std::optional<ReplayAudioTarget> targetOf(const std::string& mainId, int channel, const std::string& replayDeviceId,
                                            std::vector<int64_t> textureIds) const;
  std::optional<std::vector<int64_t>> replayCellsOf(const std::string& replayDeviceId) const;
  std::shared_ptr<player_binding::VideoControlState> controlStateOf(const std::string& controlStateId);
  std::shared_ptr<player_binding::VideoControlState> cellState(int64_t textureId) const;
  bool cellButtonEnabled(int64_t textureId) const;
  void syncCell(int64_t textureId, bool listening, std::optional<bool> enabled);
  QCoro::Task<void> closeListening(std::string mainId);
  QCoro::Task<void> prepareAiSwitchOn(std::string controlStateId, std::string replayDeviceId, bool isChannel,
                                      bool closeOthers);

  AppLocalPlayState& state_;
  widgets::VideoCellMaps& cells_;
  widgets::VideoControlStates& controls_;
  LocalAudioPorts ports_;
};

}  // namespace local_play
}  // namespace pages
