// The live page's controller: one object over the page's state that the video panel,
// the device-list panel, the joystick and the preset sheet reach under their own
// types. It starts the native player once per process, applies the player's live
// events to the main cells, and starts and stops the live view of a device. Built by
// the page's binding; UI thread only.
//
// Every operation that awaits holds a guard of the controller and ends after a wait
// when the controller is gone; onClose cancels the watchers and timers.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "engine/encodable_value.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "pages/app_video_preview/live_reconnect.h"
#include "pages/app_video_preview/parts/preset_sheet_logic.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "pages/app_video_preview/parts/live_drops.h"
#include "pages/app_video_preview/parts/live_extension_main.h"
#include "pages/app_video_preview/parts/live_extension_start_ops.h"
#include "pages/app_video_preview/parts/live_list_selection.h"
#include "pages/app_video_preview/parts/live_notification_entry.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/parts/live_player_events.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/parts/live_row_selection.h"
#include "pages/app_video_preview/parts/the_lift_panel.h"
#include "pages/app_video_preview/parts/the_right_panel.h"
#include "pages/app_video_preview/live_shared_task.h"
#include "pages/app_video_preview/serial_chain.h"
#include "pages/app_video_preview/sub_window_and_share_hooks.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/ptz/ptz_control_target.h"
#include "pages/app_video_preview/ptz/ptz_support.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/the_right/the_right_parts.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"
#include "pages/app_video_preview/serial_chain.h"
#include "pages/app_video_preview/the_lift_key_hooks.h"
#include "pages/services/page_controls.h"
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"
#include "platform/shared_reply.h"
#include "widgets/device_list/app_device_logic.h"

namespace engine {
class EventStream;
}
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
namespace widgets {
class AppDeviceLogic;
class DeviceVideoSyncService;
}

namespace pages {

class CoalescedCall;

// The services and the placement sources, made before the state that reads them.
struct AppVideoPreviewParts {
  explicit AppVideoPreviewParts(LivePageServices given);
  LivePageServices services;
  LivePageSources sources{services};
};

class AppVideoPreviewLogic final : public core::SuperPutController<AppVideoPreviewState>,
                                   public LiveRowSelection,
                                   public LiveQualityPlay,
                                   public LiveTimeLimitPlay,
                                   public LiveNvrWaitingPlay,
                                   public LiveNotificationOpening,
                                   public LiveReconnectPlay,
                                   public LiveNvrPlayRequests,
                                   public LiveSelectionPaging,
                                   public LiveDropPlay,
                                   public LiveCameraPlayRequests,
                                   public LivePlayerEventRequests,
                                   public ILivePreviewControl {
  Q_OBJECT

 public:
  static constexpr const char* kTypeName = "AppVideoPreviewLogic";

  // Creates the sync service and the full-screen controller when none is registered,
  // then registers itself under its four facets and ILivePreviewControl.
  explicit AppVideoPreviewLogic(LivePageServices services = {})
      : AppVideoPreviewLogic(std::make_unique<AppVideoPreviewParts>(std::move(services))) {}
  ~AppVideoPreviewLogic() override;

  void onInit() override;
  void onClose() override;
  // The start-up of onInit (completes when the workers are in place, or at once when
  // the native player could not be started or the page closed meanwhile).
  QCoro::Task<void> initialise();
  bool initialised() const { return initialised_; }
  // A start asked for while the native player is still starting waits until it answered
  // and, when it started, the page's player set-up (initePlayer) ended: a start before
  // it would be refused and withdrawn. False once closed.
  QCoro::Task<bool> _waitForPlayerStart();

  // ---- window ----
  void onWindowBlur();
  QCoro::Task<void> onWindowClose();
  void closeSubWindowForApplicationExit() override;
  // ---- the two panels (parts/the_lift_panel.h, parts/the_right_panel.h) ----
  TheLiftPanel& lift() { return *lift_; }
  TheRightPanel& right() { return *right_; }
  LiveCovers& covers() { return *covers_; }
  bool isPerformanceModeEnabled() const { return !state().performanceModeShowSubWidgets.value(); }
  int _currentLayoutCellCount() const { return layoutCellsPerPage(state().currentLayoutMode.value()); }
  QCoro::Task<void> _onCurrentLayoutModeChanged(LayoutMode layout);

  // ---- native player and live events ----
  QCoro::Task<bool> _ensureMainPlayerInitialized(std::string folder, double ratio);
  QCoro::Task<void> initePlayer();
  // initePlayer, then the live starts waiting in _waitForPlayerStart go on.
  QCoro::Task<void> _initePlayerThenRelease(std::shared_ptr<platform::SharedReply<bool>> start);
  // The live events go to their part (parts/live_player_events.h).
  LivePlayerEvents& playerEvents() { return *playerEvents_; }
  QCoro::Task<void> _onCommandListener(engine::EncodableValue event) {
    return playerEvents_->_onCommandListener(std::move(event));
  }

  // ---- live start and stop of a camera (parts/live_camera_play.h) ----
  LiveCameraPlay& cameraPlay() { return *cameraPlay_; }
  QCoro::Task<bool> startLivePlay(std::string deviceId, LiveStartOptions options = {}) {
    return cameraPlay_->startLivePlay(std::move(deviceId), std::move(options));
  }
  QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi = false, int quitCode = 0) {
    return cameraPlay_->stopLivePlay(std::move(deviceId), onlyStopCgi, quitCode);
  }


  // ---- recording, snapshot, titles, zoom (parts/live_recording_logic.h); the selection ----
  LiveRecordingLogic& recording() { return *recording_; }
  void _onDeviceChanged(const std::shared_ptr<model::DeviceDesktop>& entry);

  // ---- sound (parts/live_sound_logic.h) ----
  LiveSoundLogic& sound() { return *sound_; }
  // The AI command service's sound switch and volume of a live device.
  QCoro::Task<nlohmann::ordered_json> applyLivePlayAudioForAi(std::shared_ptr<model::DeviceDesktop> entry,
                                                              std::optional<int> channel,
                                                              std::optional<bool> listening,
                                                              std::optional<int> volume) {
    return sound_->applyLivePlayAudioForAi(std::move(entry), channel, listening, volume);
  }

  // ---- the notification entry (parts/live_notification_entry.h) ----
  LiveNotificationEntry& notificationEntry() { return *notificationEntry_; }

  // ---- later parts of the page (they answer nothing until built) ----
  // Drops on main cells (parts/live_drops.h).
  LiveDrops& drops() { return *drops_; }
  QCoro::Task<LivePreviewDropResult> dropDeviceToPreviewSlot(LivePreviewDragPayload payload, int position) {
    return drops_->dropDeviceToPreviewSlot(std::move(payload), position);
  }
  void cancelPtzKeyboardControl() { ptzTargets_->cancelPtzKeyboardControl(); }
  void cancelPtzOverlayControl(std::optional<int> globalIndex = std::nullopt) {
    ptzTargets_->cancelPtzOverlayControl(globalIndex);
  }

  // ---- list selection ----
  void syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row, bool invalidatePendingSelection = true,
                       std::optional<int> preferredGlobalIndex = std::nullopt) override;
  void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                          bool invalidatePendingSelection = true,
                          std::optional<int> preferredGlobalIndex = std::nullopt) override;
  // The list selection's cells, reveals and focus steps (parts/live_list_selection.h).
  LiveListSelection& selection() { return *selection_; }
  // Turns the grid to a page for the list selection (empty: updatePlayerPage).
  std::function<QCoro::Task<void>(int page, LayoutMode layout)> turnLivePage;

  QCoro::Task<bool> openLivePreviewFromNotification(std::string deviceId, int channel) override {
    return notificationEntry_->openLivePreviewFromNotification(std::move(deviceId), channel);
  }
  QCoro::Task<bool> confirmSortBeforeAddDevicePage() override { return right_->confirmSortBeforeAddDevicePage(); }
  QCoro::Task<bool> locatePageShareSession(std::string sessionId) override;

  // ---- time limit (parts/live_time_limit_logic.h) and reconnect ----
  LiveTimeLimitLogic& timeLimit() { return *timeLimit_; }

  // Reconnects, play all and pause (parts/live_reconnect_logic.h).
  LiveReconnectLogic& reconnect() { return *reconnect_; }

  // ---- NVR live play, waiting cells and stream mode ----
  // NVR channels' live play and stop (parts/live_nvr_play.h).
  LiveNvrPlay& nvrPlay() { return *nvrPlay_; }
  // Waiting cells of NVR channels that sleep or still connect (parts/live_nvr_waiting_slots.h).
  LiveNvrWaitingSlots& nvrWaiting() { return *nvrWaiting_; }
  // ---- parts ----
  const LivePageServices& services() const { return services_; }
  SavedLivePositions& savedPositions() { return saved_; }
  MainCellAllocator& allocator() { return allocator_; }
  static widgets::DeviceVideoSyncService& sync() { return LivePageSources::sync(); }

  // ---- parts ----
  PresetSheetLogic& presetSheet() { return *presetSheet_; }
  ControlJoystickLogic& joystick() { return *joystick_; }
  LivePtzTargets& ptzTargets() { return *ptzTargets_; }
  LiveResolutionLogic& resolution() { return *resolution_; }
  // The extension windows' snapshot and actions (parts/live_extension_main.h).
  LiveExtensionMain& extensionMain() { return *extensionMain_; }
  // The app went to the background: the preset sheet's poll stops.
  void onPaused() override { presetSheet_->onPaused(); }

 private:
  explicit AppVideoPreviewLogic(std::unique_ptr<AppVideoPreviewParts> parts);
  player_binding::AppPlayerDesktop& player() const { return *services_.player; }
  // The set-up chain (PresetSheetLogic, ControlJoystickLogic, TheRightLogic, TheLiftLogic).
  void initPut();
  void listenToWindow();
  bool eventFilter(QObject* watched, QEvent* event) override;

  // ---- controller fields ----
  std::unique_ptr<engine::EventStream> _playerCommandStream;
  core::Subscription _selectModelWorkerCamera;
  core::Subscription _selectLayoutModel;
  core::Subscription _activePlayModeWorker;

  std::unique_ptr<AppVideoPreviewParts> parts_;
  LivePageServices& services_ = parts_->services;
  LivePageSources& sources_ = parts_->sources;
  SavedLivePositions saved_{sources_};
  MainCellAllocator allocator_{state().cells, saved_, sources_};
  std::unique_ptr<ControlJoystickLogic> joystick_ = std::make_unique<ControlJoystickLogic>(state());
  std::unique_ptr<PresetSheetLogic> presetSheet_ =
      std::make_unique<PresetSheetLogic>(state(), *joystick_, services_.player);
  std::unique_ptr<LivePtzTargets> ptzTargets_ = std::make_unique<LivePtzTargets>(
      LivePtzTargetsNeeds{state(), *joystick_, *services_.devices, services_.settingsBox, *this});
  std::unique_ptr<LiveResolutionLogic> resolution_ =
      std::make_unique<LiveResolutionLogic>(LiveResolutionNeeds{state(), sources_, *services_.devices, *this});
  std::unique_ptr<LiveSoundLogic> sound_ = std::make_unique<LiveSoundLogic>(
      LiveSoundNeeds{state(), *services_.player, *services_.devices, *services_.pageShare});
  std::unique_ptr<LiveTimeLimitLogic> timeLimit_ = std::make_unique<LiveTimeLimitLogic>(
      LiveTimeLimitNeeds{state(), *services_.player, *services_.devices, *this});
  std::unique_ptr<LiveRecordingLogic> recording_ = std::make_unique<LiveRecordingLogic>(
      LiveRecordingNeeds{state(), *services_.player, *services_.devices, *services_.localPlayback});
  std::unique_ptr<LiveCovers> covers_ = std::make_unique<LiveCovers>(*services_.player);
  std::unique_ptr<LiveNotificationEntry> notificationEntry_ =
      std::make_unique<LiveNotificationEntry>(LiveNotificationNeeds{state(), *services_.devices, *this});
  std::unique_ptr<LiveNvrWaitingSlots> nvrWaiting_ = std::make_unique<LiveNvrWaitingSlots>(LiveNvrWaitingNeeds{
      state(), *services_.devices, *services_.extensions, allocator_, saved_, *resolution_, *this});
  std::unique_ptr<LiveReconnectLogic> reconnect_ = std::make_unique<LiveReconnectLogic>(
      LiveReconnectNeeds{state(), *services_.player, *services_.devices, *services_.extensions, saved_, allocator_,
                         *timeLimit_, *ptzTargets_, *this});
  std::unique_ptr<LiveNvrPlay> nvrPlay_ = std::make_unique<LiveNvrPlay>(
      LiveNvrPlayNeeds{state(), *services_.player, *services_.devices, *services_.extensions, sources_, saved_,
                       allocator_, *timeLimit_, *nvrWaiting_, *reconnect_, *ptzTargets_, *sound_, *this});
  std::unique_ptr<LiveListSelection> selection_ = std::make_unique<LiveListSelection>(
      LiveListSelectionNeeds{state(), *services_.devices, *services_.extensions, allocator_, *ptzTargets_, *this});
  std::unique_ptr<LiveDrops> drops_ = std::make_unique<LiveDrops>(LiveDropsNeeds{
      state(), *services_.devices, sources_, saved_, allocator_, services_.settingsBox, *nvrPlay_, *resolution_, *this});
  std::unique_ptr<LiveCameraPlay> cameraPlay_ = std::make_unique<LiveCameraPlay>(
      LiveCameraPlayNeeds{state(), *services_.player, *services_.devices, *services_.extensions, sources_, saved_,
                          allocator_, services_.settingsBox, *timeLimit_, *reconnect_, *ptzTargets_, *recording_,
                          *this});
  std::unique_ptr<LivePlayerEvents> playerEvents_ = std::make_unique<LivePlayerEvents>(
      LivePlayerEventsNeeds{state(), *services_.devices, *services_.extensions, *cameraPlay_, *covers_, *timeLimit_,
                            *nvrWaiting_, *reconnect_, *selection_, *resolution_, *sound_, *this});
  // The main window's handlers for the extension windows (parts/live_extension_main.h).
  bool closed_ = false;
  // The video panel and the device-list panel (registered as TheLiftLogic and TheRightLogic).
  std::unique_ptr<TheLiftPanel> lift_ = std::make_unique<TheLiftPanel>(TheLiftNeeds{
      state(), services_, sources_, *resolution_, *reconnect_, *sound_, *recording_, *ptzTargets_, *selection_, closed_});
  std::unique_ptr<TheRightPanel> right_ = std::make_unique<TheRightPanel>(
      TheRightNeeds{state(), services_, *cameraPlay_, *nvrPlay_, *resolution_, *reconnect_, *selection_, *ptzTargets_,
                    *sound_, *covers_});
  LiveExtensionControllerStarts extensionStarts_{LiveExtensionStartParts{
      state(), *services_.extensions, *services_.devices, *notificationEntry_, allocator_, *nvrPlay_, *nvrWaiting_,
      *cameraPlay_}};
  std::unique_ptr<LiveExtensionMain> extensionMain_ = std::make_unique<LiveExtensionMain>(LiveExtensionMainNeeds{
      state(), *services_.extensions, services_.player, *services_.devices, services_.pageShare.get(), *ptzTargets_,
      *recording_, *resolution_, *reconnect_, *lift_, *this, &extensionStarts_});
  // ---- what the parts ask of the page (app_video_preview_part_requests.cpp) ----
  QCoro::Task<bool> startDroppedCamera(std::string deviceId, int position, std::set<int> allowed) override;
  QCoro::Task<void> turnToPage(int page, LayoutMode layout) override;
  QCoro::Task<bool> waitForPlayerStart() override;
  // The device's saved positions, read once for the signed-in user (the camera play part's).
  void loadSavedPreviewPositions(const std::string& deviceId) override;
  QCoro::Task<bool> startCamera(std::string deviceId, bool automaticReconnect) override;
  QCoro::Task<bool> restartReconnectedNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  QCoro::Task<void> stopCamera(std::string deviceId) override;
  QCoro::Task<void> switchNvrPlayAll(std::shared_ptr<model::DeviceDesktop> nvr, bool on) override;
  QCoro::Task<void> stopAllDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices) override;
  QCoro::Task<bool> restartNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  int livePreviewCellsPerPage() const override;
  QCoro::Task<bool> pauseTimedOutDevice(std::string deviceId) override;
  QCoro::Task<void> stopTimedOutDevice(std::string deviceId) override;
  QCoro::Task<bool> replayCamera(std::string deviceId) override;
  QCoro::Task<bool> replayNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  void syncNvrPlayAll(model::DeviceDesktop& nvr) override;
  QCoro::Task<void> selectNotifiedRow(std::shared_ptr<model::DeviceDesktop> entry, int index, bool startPreview,
                                      std::optional<int> channel) override;
  QCoro::Task<bool> playNotifiedNvrChannel(std::shared_ptr<model::DeviceDesktop> nvr, int channel) override;
  QCoro::Task<void> playAllNotifiedNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr) override;
  QCoro::Task<bool> focusNotifiedCell(std::string deviceId, std::optional<int> channel) override;
  QCoro::Task<bool> restartWaitingNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  bool initialised_ = false;
  // The end of initialise's player start (ready or not); null before it began.
  std::shared_ptr<platform::SharedReply<bool>> playerStart_;
  bool windowListening_ = false;
  QMetaObject::Connection focusConnection_;
};

}  // namespace pages
