// The sound of live cells: listening to a device (its sound stream and the native
// player's sound), talking to it (the microphone and an NVR channel's talk path), the
// questions when other devices listen or talk, the volumes, the device-side talk left
// open when the two sides fell apart, and the sound that page-share receivers and the
// AI command service switch through the live page. Owned by the page's controller; UI
// thread only. Every operation that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/standins/page_share_services.h"

namespace device {
class CameraDevice;
}
namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace player_binding {
class AppPlayerDesktop;
class VideoControlState;
}  // namespace player_binding

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;

struct LiveSoundNeeds {
  AppVideoPreviewState& state;
  player_binding::AppPlayerDesktop& player;
  LiveDeviceDirectory& devices;
  // Whether a receiver's session may listen or talk, and where the sound bridge goes.
  PageShareSessionService& pageShare;
};

class LiveSoundLogic final : public QObject {
  Q_OBJECT

 public:
  explicit LiveSoundLogic(LiveSoundNeeds needs);

  // ---- listening ----
  // Listening of a device (an NVR: of `channel`, which becomes its current channel);
  // `txtIds` are the cells to mark.
  QCoro::Task<void> switchLivePlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on,
                                        std::optional<int> channel = std::nullopt,
                                        std::optional<std::vector<int64_t>> txtIds = std::nullopt);
  // The native player's sound of a device; asks first when other devices listen.
  QCoro::Task<bool> switchOutAudio(int64_t clientPtr, std::string deviceId, bool on,
                                   std::optional<int> channel = std::nullopt);
  // "是" true, "否" false, none when dismissed; a ticked "记住我的选择" is kept.
  QCoro::Task<std::optional<bool>> questionDialogSwitchAudio();
  // The volume clamped to 0..150; none when the player gave no answer.
  QCoro::Task<std::optional<bool>> setLiveAudioVolume(std::string deviceId, int volume,
                                                      std::optional<int> channel = std::nullopt);
  int getLiveAudioVolume(const std::string& deviceId) const;
  std::optional<bool> getLiveAudioState(const model::DeviceModel& device) const;
  void _syncInitialAudioControlState(player_binding::VideoControlState& cell, const model::DeviceDesktop& entry,
                                     int channel);

  // ---- talk ----
  // The talk button of a cell or of the side panel; `txtIds` are the device's live cells.
  QCoro::Task<void> switchLivePlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on,
                                             std::optional<int> channel = std::nullopt,
                                             std::optional<std::vector<int64_t>> txtIds = std::nullopt);
  // The microphone (and an NVR channel's talk path); true when both sides switched.
  QCoro::Task<bool> switchInputAudio(int64_t clientPtr, std::string deviceId, bool on,
                                     std::optional<int> channel = std::nullopt, bool checkOtherTalking = true,
                                     std::optional<bool> isNvr = std::nullopt);
  QCoro::Task<std::optional<bool>> questionDialogSwitchInputAudio();
  bool isOpeningTalk(const std::string& deviceId, std::optional<int> channel) const;
  QCoro::Task<std::optional<bool>> setLiveAudioInputVolume(std::string deviceId, int volume, int channel);
  int getLiveAudioInputVolume(const std::string& deviceId) const;
  std::optional<bool> getLiveAudioInputState(const model::DeviceModel& device) const;
  // Listening and talk of a device whose cells went away.
  QCoro::Task<void> closeAudio(std::string deviceId, std::optional<std::vector<int64_t>> txtIds = std::nullopt);
  // The device side of talk: the NVR channel's talk path and the mark of a side left open.
  QCoro::Task<bool> _switchNvrTalkProtocol(std::shared_ptr<device::CameraDevice> session, std::string deviceId,
                                           int channel, bool on);
  std::optional<int> _resolveNvrTalkChannel(const std::string& deviceId, bool on, std::optional<int> channel,
                                            const model::DeviceDesktop* entry) const;
  void _markDeviceTalkCloseRequiredWithReason(const std::string& deviceId, const QString& reason);
  void _markDeviceTalkCloseRequired(const std::string& deviceId, const std::string& failure, int code);
  static QString _audioInputFailureReason(const std::string& failure, int code);
  void _clearDeviceTalkCloseRequired(const std::string& deviceId);
  bool hasPendingDeviceTalkClose(const std::string& deviceId) const;
  void _syncDeviceTalkOnlyToVideoControls(const std::string& deviceId, bool on, const QString& reason);
  // The native player's answer about a handle's microphone ("AudioInputOK", errors, ...).
  void _handleAudioInputNativeState(int64_t clientPtr, const std::string& name, int code);
  // The device took none of the talk for a while: the cells stop showing talk, the user
  // is told, and the microphone closes (an NVR's talk channel is closed by the next click).
  void _onTalkStalled(int64_t clientPtr, const std::string& deviceId);

  // ---- sound for page-share receivers and the AI command service ----
  // A receiver's listening: the first allowed one starts the device's sound, the last
  // one stops it unless the device is listened to or talked to here.
  QCoro::Task<bool> _switchPageShareListeningProtocol(std::string sessionId, PageShareDeviceTarget target, bool on);
  // A receiver's talk: refused while the local user talks; an NVR channel's talk path.
  QCoro::Task<bool> _switchPageShareTalkProtocol(std::string sessionId, PageShareDeviceTarget target, bool on);
  // {"ok","code","message"} then the switch's and the volume's entries.
  QCoro::Task<nlohmann::ordered_json> applyLivePlayAudioForAi(std::shared_ptr<model::DeviceDesktop> entry,
                                                              std::optional<int> channel, std::optional<bool> listening,
                                                              std::optional<int> volume);
  std::vector<int64_t> _liveAudioTextureIdsForAi(const model::DeviceDesktop& entry, std::optional<int> channel) const;
  std::optional<bool> _getLiveAudioStateForAi(const model::DeviceDesktop& entry, std::optional<int> channel) const;
  void _syncLiveAudioStateForAi(const model::DeviceDesktop& entry, bool listening, std::optional<int> channel);
  void _syncLiveAudioVolumeForAi(const model::DeviceDesktop& entry, int volume, std::optional<int> channel);
  bool _isSoundInLocalUse(const std::string& deviceId) const;

  AppVideoPreviewState& state() const { return state_; }

 private:
  player_binding::AppPlayerDesktop& player() const { return player_; }
  std::shared_ptr<player_binding::VideoControlState> _soundRecordOf(const std::string& deviceId);
  void _setOpeningTalk(const std::string& deviceId, std::optional<int> channel, bool opening);
  QCoro::Task<bool> _prepareOpenInputAudio(std::string deviceId);
  QCoro::Task<void> _closeOtherInputAudio(std::string deviceId);
  std::vector<std::string> _otherTalkingDevices(const std::string& deviceId) const;
  QCoro::Task<bool> _syncLiveTalkDeviceInfo(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr);
  QCoro::Task<void> switchOtherAudioOff(int64_t clientPtr, std::string deviceId);

  AppVideoPreviewState& state_;
  player_binding::AppPlayerDesktop& player_;
  LiveDeviceDirectory& devices_;
  PageShareSessionService& pageShare_;
  // The NVR channel a receiver talks on, and the receivers listening to each device.
  std::map<std::string, int> _pageShareNvrTalkChannels;
  std::map<std::string, std::set<std::string>> _pageShareListeningOwners;
};

}  // namespace pages
