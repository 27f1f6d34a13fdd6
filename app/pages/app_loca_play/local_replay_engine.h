// The replay engine of the device-recording tab: it turns a chosen recording (a card
// file, a card timeline from a second, a cached copy, or an NVR channel in one of the
// NVR's four replay slots) into the device commands and the player calls that show it,
// stops, pauses and changes the speed of replays, and follows the player's events on
// the record channel (cells, textures, pause, progress, end of file, NVR breakdown).
//
// The tab's controller owns one engine over its state; the engine owns the event
// stream, so no event reaches it once it is gone, and every await is guarded. What the
// engine needs of the tab's other parts (cache, sound, covers, day lists) comes
// through LocalReplayPorts; an empty port does nothing. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/encodable_value.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_replay_command_result.h"
#include "widgets/device_list/nvr_compatible_info.h"

namespace device {
class CameraDevice;
class CardCommand;
}
namespace engine {
class EventStream;
}
namespace model {
class DeviceDesktop;
class DeviceInfo;
class DeviceModel;
class RecordFileModel;
}  // namespace model
namespace player_binding {
class AppPlayerDesktop;
}
namespace widgets {
class AppDeviceLogic;
class DeviceVideoSyncService;
}  // namespace widgets

namespace pages::local_play {

// A device's player information (the device list's base information) as the player's map.
engine::EncodableMap playerDeviceInfoOf(const nlohmann::ordered_json& info);

// The answer of preparing an NVR replay.
struct NvrReplayPrepareResult {
  bool result = false;     // the NVR accepted the start
  int recordType = 3;      // 3 without a cached copy, 4 with one
  int pindex = -1;         // the slot used, or -1
  int rdKey = 0;           // the replay key sent (0..9998)
  bool wasPlayingBefore = false;
  int pdown = 0;           // 1: download mode
};

// What the engine uses of the tab's other parts.
struct LocalReplayPorts {
  // A cache or export of the device runs (a start is refused meanwhile).
  std::function<bool(const std::string& deviceId)> isCacheTaskRunning;
  // The sound button of the device's cells follows the recording (texture: one cell).
  std::function<void(const std::string& deviceId, std::optional<int64_t> texture)> applyAudioAvailability;
  std::function<void(std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle, int64_t channel)> updateRecordCover;
  // A cache event ([handle, name, path, percent, stream argument or channel]).
  std::function<void(const engine::EncodableList& event)> onCacheEvent;
  // A file event other than progress and end ("RecordFileLoadProgress", …).
  std::function<void(const std::string& deviceId, const std::string& event, const std::string& fileName,
                     const engine::EncodableList& items)>
      onFileLoadEvent;
  // The device-recording cache folder into the state's recordDir.
  std::function<QCoro::Task<void>()> refreshLocalStorageDirectory;
  // The selection of a device for a replay command.
  std::function<int(const std::string& deviceId)> assignDeviceColorIndex;
  std::function<QCoro::Task<void>(std::shared_ptr<model::DeviceModel> device)> fetchDeviceRecordingDates;
  // The device block of a command's data.
  std::function<nlohmann::ordered_json(const model::DeviceModel& device)> deviceData;
  // Notices (texts translated already): a titled notification shown for `duration`,
  // and the transient message at the bottom. Empty: the window's snack message.
  std::function<void(const QString& title, const QString& message, std::chrono::milliseconds duration)> notify;
  std::function<void(const QString& message)> snack;
};

class LocalReplayEngine : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRecordMode = 1;  // the player's device-recording mode and the sync service's type
  static constexpr const char* kLogTag = "localPLAY";

  LocalReplayEngine(AppLocalPlayState& state, widgets::AppDeviceLogic& devices, player_binding::AppPlayerDesktop& player,
                    LocalReplayPorts ports);
  ~LocalReplayEngine() override;

  // ---- starts (local_replay_start.cpp) ----
  // Plays recording `recordName` of the device from `offset` seconds into it; true when
  // the player took it.
  QCoro::Task<bool> startRecordPlay(std::shared_ptr<model::DeviceModel> device, std::string recordName, int offset);
  // The stream channel of the device's card transfer (file or time line) that may still
  // be sending, none when no card transfer runs.
  std::optional<int> _runningCardTransferChannel(const std::string& deviceId) const;
  // The device told to stop sending and the player's replay quit, which reads away what
  // the device still sends of the transfer: a next one on its channel gets its own bytes.
  QCoro::Task<void> _endCardTransfer(device::CardCommand* card, int64_t handle, widgets::NvrCompatibleInfo info);

  // ---- NVR slots (local_replay_nvr.cpp) ----
  QCoro::Task<std::optional<NvrReplayPrepareResult>> prepareAndStartNvrReplay(
      std::shared_ptr<device::CameraDevice> camera, widgets::NvrCompatibleInfo info,
      std::shared_ptr<model::DeviceDesktop> desktop, std::optional<std::string> cachedPath,
      std::shared_ptr<model::RecordFileModel> record, int offset, int addDays = 1, int64_t addSeconds = 0,
      int pdown = 0);
  // "pb_start" to the NVR and its answer within 5 s; true when res is 0.
  QCoro::Task<bool> startRecordFileNVR(std::shared_ptr<device::CameraDevice> camera, uint64_t channelMask, int64_t emask,
                                       std::string start, std::string end, std::string playFrom, int key, int slot,
                                       int pdown);
  // Whether one more channel of the device's NVR may replay (a camera always may).
  bool canStartNvrReplay(const model::DeviceModel& device, bool showMessage);
  static int _activeNvrReplayChannelCount(const model::DeviceDesktop& desktop);
  static bool _isNvrReplayChannelActive(const model::DeviceDesktop& desktop, int channel);
  // Selects the device for a replay command; a failure when it cannot be, none when
  // it is (or was) selected.
  QCoro::Task<std::optional<LocalReplayCommandResult>> _ensureLocalReplayDeviceSelected(
      std::shared_ptr<model::DeviceModel> device);
  bool _isLocalReplayDeviceSelected(const std::string& deviceId) const;
  QCoro::Task<void> _stopNvrLocalReplay(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> _rollbackPreparedNvrReplay(std::shared_ptr<device::CameraDevice> camera,
                                               std::shared_ptr<model::DeviceDesktop> desktop,
                                               widgets::NvrCompatibleInfo info, NvrReplayPrepareResult prepared);
  void _clearNvrReplayState(model::DeviceDesktop& desktop, const widgets::NvrCompatibleInfo& info, int slot);
  // No bit, every slot free, and every channel's source, download name, playback cache
  // and playing name gone.
  void _clearAllNvrReplayState(model::DeviceDesktop& desktop);

  // ---- stops, pause, speed (local_replay_control.cpp) ----
  // Stops the device's replay; for an NVR channel slot -1 stops every slot of the NVR.
  QCoro::Task<void> stopRecordPlay(std::shared_ptr<model::DeviceModel> device, int pindex = -1);
  QCoro::Task<void> stopRecordFilePlay(std::shared_ptr<model::DeviceModel> device, int channel);
  std::set<std::string> _replayDeviceIdsForStop(const model::DeviceModel& device, int slot) const;
  void _clearCurrentPlayingFileName(const widgets::NvrCompatibleInfo& info, bool wholeNvr);
  QCoro::Task<bool> switchPause(std::string deviceId, bool pause, int slot);
  void updatePauseState(const std::string& deviceId, bool playing);
  QCoro::Task<void> switchPauseSingleDevice(std::string deviceId, bool play);
  QCoro::Task<void> setReplaySpeed(int64_t textureId, double speed);
  void toggleRecordingM(int64_t textureId, bool recording);

  // ---- the player's events (local_replay_events.cpp) ----
  // Waits for the main player's start when it is still starting, then subscribes to
  // the record channel once and sets the record layout.
  QCoro::Task<void> initePlayer();
  void _onCommandListener(const engine::EncodableValue& event);
  void _cleanupReplayTextureRegistration(int64_t oldTexture, int64_t newTexture);
  bool subscribed() const { return stream_ != nullptr; }
  // Ends the event stream (the tab's close): no event reaches the engine after it.
  void close();

  // ---- handles and lookups ----
  // The client handle of a main device: its session's, else its temporary one (taken
  // from the shared counter when `create` and none is kept yet); 0 when none.
  int64_t clientHandle(const std::string& mainId, bool create);
  std::shared_ptr<model::DeviceInfo> listedEntry(const std::string& mainId) const;
  widgets::DeviceVideoSyncService& sync() const;
  // The entry whose handle (its session's or its temporary one) is `handle`.
  std::shared_ptr<model::DeviceInfo> entryOfHandle(int64_t handle) const;
  // The device an event of `handle` on `channel` is for (a camera, or the NVR's channel).
  std::shared_ptr<model::DeviceModel> eventDevice(int64_t handle, int64_t channel,
                                                  std::shared_ptr<model::DeviceDesktop>* desktop) const;
  static std::string normalizedName(const std::string& name);
  // The player's recordPlay flag of a record head: 1 when it is set, else 0.
  static int headFlag(const nlohmann::json& recordHead);

  // Controller fields the engine keeps: the stream channel of the last card timeline
  // transfer (2 or 3), the card file a device caches while playing it, and the NVRs
  // whose breakdown is being handled.
  int timelineChannel = 2;
  std::map<std::string, std::string> _playbackCacheFileByDevice;
  std::set<std::string> _handlingNvrReplayBreakdownMainIds;

 private:
  void notify(const char* titleKey, const QString& message, std::chrono::milliseconds duration);
  void snack(const QString& message);
  void showSelectionLimit();
  std::shared_ptr<player_binding::VideoControlState> ensureControlState(const std::string& mainId);
  std::optional<int64_t> firstCellOf(const std::string& deviceId) const;
  void onPlayOk(const engine::EncodableList& event);
  void onTextureChanged(const engine::EncodableList& event);
  void onBreakdown(const engine::EncodableList& event);
  void onFileEvent(const std::string& kind, const std::string& fileName, const engine::EncodableList& event);
  // The device stopped sending in the middle of its replay ("RecordFileLoadBreak_"): the
  // replay is over and stopped (the player's transfer with it), its cells keep their
  // place showing the broken state.
  void onFileBreak(std::shared_ptr<model::DeviceModel> device, const widgets::NvrCompatibleInfo& info,
                   const std::string& fileName);
  // The cells that showed these textures show the broken state: at once when the
  // player released them already, else when it does.
  void markBrokenReplayCells(const std::vector<int64_t>& textures);

  AppLocalPlayState& state_;
  widgets::AppDeviceLogic& devices_;
  player_binding::AppPlayerDesktop& player_;
  LocalReplayPorts ports_;
  std::unique_ptr<engine::EventStream> stream_;
  // Textures of a broken replay whose cells turn broken when the player releases them.
  std::set<int64_t> brokenTextures_;
  // The cells of the textures the player released last (an NVR's breakdown names them after).
  std::map<int64_t, size_t> releasedCells_;
};

}  // namespace pages::local_play
