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
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "engine/encodable_value.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/control_joystick_logic.h"
#include "pages/app_video_preview/facets/preset_sheet_logic.h"
#include "pages/app_video_preview/facets/the_lift_logic.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/the_right/the_right_parts.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"
#include "pages/app_video_preview/serial_chain.h"
#include "pages/services/page_controls.h"
#include "widgets/device_list/app_device_logic.h"

namespace engine {
class EventStream;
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
class DeviceVideoSyncService;
}

namespace pages {

// The options of a live start.
struct LiveStartOptions {
  bool allowExtensionWindow = true;
  std::set<int> allowedSavedConflictPositions;
  bool automaticReconnect = false;
  bool checkCapacity = true;
  std::optional<std::vector<int>> fixedChannelPositions;
};

// The automatic resolution of a layout: low above 16 cells, high for a single cell,
// general otherwise.
LiveResolutionChoice getAutoResolution(LayoutMode layout);

// A device the keyboard or a cell's overlay moves.
struct PtzControlTarget {
  std::string deviceId;
  int channel = -1;
  bool isNvr = false;
  int motor = 0;
};

// The services and the placement sources, made before the state that reads them.
struct AppVideoPreviewParts {
  explicit AppVideoPreviewParts(LivePageServices given);
  LivePageServices services;
  LivePageSources sources{services};
};

class AppVideoPreviewLogic final : public core::SuperPutController<AppVideoPreviewState>,
                                   public PresetSheetLogic,
                                   public ControlJoystickLogic,
                                   public TheRightLogic,
                                   public TheLiftLogic,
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

  // ---- window ----
  void onWindowBlur();
  QCoro::Task<void> onWindowClose();
  void closeSubWindowForApplicationExit() override;
  bool isPerformanceModeEnabled() const { return !state().performanceModeShowSubWidgets.value(); }
  int _currentLayoutCellCount() const { return layoutCellsPerPage(state().currentLayoutMode.value()); }
  QCoro::Task<void> _onCurrentLayoutModeChanged(LayoutMode layout);

  // ---- native player and live events ----
  QCoro::Task<bool> _ensureMainPlayerInitialized(std::string folder, double ratio);
  QCoro::Task<void> initePlayer();
  QCoro::Task<void> _onCommandListener(engine::EncodableValue event);
  player_binding::VideoControlState& _initePrimaryVideoControlState(player_binding::VideoControlState& state,
                                                                     model::DeviceDesktop& device, int channel);

  // ---- live start and stop ----
  QCoro::Task<bool> startLivePlay(std::string deviceId, LiveStartOptions options = {});
  QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi = false, int quitCode = 0);
  QCoro::Task<void> _stopAllLivePlayDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices);
  void _clearStoppedNormalDevicePlayingState(const std::string& deviceId, const std::vector<int>& releasedTextures);

  // ---- later parts of the page (they answer nothing until built) ----
  QCoro::Task<LivePreviewDropResult> dropDeviceToPreviewSlot(LivePreviewDragPayload payload, int position);
  void cancelPtzKeyboardControl();
  void cancelPtzOverlayControl();
  void cancelTimedTimer();

  // ---- drops and list selection ----
  // A drop on a main cell once its saved-position conflict is settled: true when the
  // device now plays (or an extension window took it).
  QCoro::Task<bool> _dropDeviceToPreviewSlotResolved(LivePreviewDragPayload payload, int position,
                                                     std::set<int> allowed);
  // A free cell for (device, channel): the visible page first, then the whole grid.
  std::optional<int> _findAutomaticManualDropPosition(const std::string& deviceId, int channel) const;
  // The global positions of the visible page's cells (-1 beyond the cells); empty
  // without a grid view.
  std::vector<int> getCurrentPageGlobalIndices() const;
  // Hands a dropped device the main window has no room for to an extension window.
  QCoro::Task<bool> _routeManualDropToExtension(LivePreviewDragPayload payload);
  // The user's remembered answer to a saved-position conflict, else the dialog's.
  QCoro::Task<LiveSavedPositionConflictAction> _resolveSavedPositionConflictAction();
  // Starts an NVR's channels (answers false until the NVR live play is built).
  QCoro::Task<bool> playNvrLiveStream(std::string deviceId, uint64_t channelMask, uint64_t streamMask,
                                      bool allowExtensionWindow = true, std::set<int> allowedSavedConflictPositions = {},
                                      bool checkCapacity = true, ChannelPositions fixedChannelPositions = {});
  // NVR helpers over the device store and the main cells (nvr_channel_availability.h).
  std::vector<std::shared_ptr<model::DeviceModel>> _hydrateNvrChannels(model::DeviceDesktop& nvr) const;
  uint64_t _missingNvrChannelMask(const std::string& deviceId, uint64_t mask) const;
  ChannelPositions _buildNvrDropSlots(const model::DeviceDesktop& nvr, int firstChannel, int dropPosition,
                                      const std::set<int>& allowed) const;

  void syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row, bool invalidatePendingSelection = true,
                       std::optional<int> preferredGlobalIndex = std::nullopt);
  void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                          bool invalidatePendingSelection = true, std::optional<int> preferredGlobalIndex = std::nullopt);
  QCoro::Task<bool> revealLivePreviewForListSelection(std::string deviceId, bool nvrChannelMeant, int revision,
                                                      std::optional<int> channel = std::nullopt);
  void _revealCreatedLivePreviewIfSelected(const std::string& deviceId, int channel);
  std::vector<int> _mainLivePositionsForSelection(const std::string& deviceId, std::optional<int> channel,
                                                  bool nvrChannelMeant, bool activeTextureOnly = false) const;
  QCoro::Task<void> _focusMainLivePreviewPosition(int position, int revision);
  QCoro::Task<bool> _focusLivePreviewTexture(std::string deviceId, std::optional<int> channel);
  static QCoro::Task<void> _runListSelectionFocusStep(QPointer<AppVideoPreviewLogic> self, int position, int revision);
  // Turns the grid to the page holding a main position (nothing when it shows).
  QCoro::Task<void> _turnToPageOfPosition(int position);
  // Cells per page of the grid view, else of the current layout.
  int _livePreviewCellsPerPage() const;
  // The conflict dialog of drops (null: the shell's dialog over the main window).
  std::shared_ptr<SavedPositionConflictDialog> savedPositionConflictDialog;
  // The main-stream confirmation of an NVR drop for its new live mask (empty: confirmed,
  // until the NVR stream-mode rules exist).
  std::function<QCoro::Task<bool>(std::shared_ptr<model::DeviceDesktop>, uint64_t liveMask)> confirmNvrMainStream;
  // Turns the grid to a page (empty: updatePlayerPage).
  std::function<QCoro::Task<void>(int page, LayoutMode layout)> turnLivePage;
  // List-selection focus steps, one after the other.
  SerialChain _listSelectionMainFocusTail{"listSelectionMainFocus"};

  // ---- facets ----
  QCoro::Task<bool> handlePlayPause(int64_t textureId, bool playing) override;
  QCoro::Task<bool> handleAudioListen(int64_t textureId, bool on) override;
  QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int percent) override;
  QCoro::Task<bool> handleAudioTalk(int64_t textureId, bool on) override;
  QCoro::Task<bool> handleAudioInputVolumeChange(int64_t textureId, int percent) override;
  QCoro::Task<bool> handleRecording(int64_t textureId, bool on) override;
  QCoro::Task<void> updatePlayerPage(int page, LayoutMode layout) override;
  void handleLayoutChange(LayoutMode layout) override;
  void closeTheLiftLogic() override;
  QCoro::Task<void> onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index, bool startPreview,
                                     std::optional<int> subChannel) override;
  QCoro::Task<bool> playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool flag) override;
  QCoro::Task<void> toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                 std::optional<bool> onOff) override;
  void syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask) override;
  uint64_t _buildPlayableNvrMask(const model::DeviceDesktop& nvr) const override;
  void copyDeviceId(const std::string& deviceId) override;
  QCoro::Task<void> startPlay(std::shared_ptr<model::DeviceModel> device) override;
  void stopPlay(std::shared_ptr<model::DeviceModel> device) override;
  std::optional<bool> getAudioState(const model::DeviceDesktop& entry, int channel) const override;
  void switchPlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) override;
  std::optional<bool> getAudioInputState(const model::DeviceModel& device) const override;
  bool isOpeningInputAudio(const model::DeviceDesktop& entry, int channel) const override;
  void switchPlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) override;
  std::string getDeviceTalkWarningMessage(const model::DeviceModel& device) const override;
  bool hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const override;
  std::vector<int> getLiveCoverChannels(const model::DeviceDesktop& entry) const override;
  QCoro::Task<void> refreshDeviceCover(std::shared_ptr<model::DeviceDesktop> entry, int channel) override;
  void onReorderSort(int oldPosition, int newPosition) override;
  QCoro::Task<void> refreshDeviceListWithSortPrompt() override;
  void closeTheRightLogic() override;
  void handleListener(DirectionMovement direction, int motor, const model::DeviceModel* capabilityDevice) override;
  void stopPtzMovementForTarget(std::optional<int> lensIndex, const std::string& deviceId, DirectionMovement direction,
                                bool isNvr, int motor, int nvrChannel) override;
  std::shared_ptr<model::DeviceModel> getPresetTargetDevice() const override;
  std::optional<std::string> getPresetUid() const override;
  void ensurePresetPositionList() override;
  std::optional<QString> getPresetFilePath(const QString& documentsFolder, int position) const override;
  QCoro::Task<bool> openLivePreviewFromNotification(std::string deviceId, int channel) override;
  QCoro::Task<bool> confirmSortBeforeAddDevicePage() override;
  QCoro::Task<bool> locatePageShareSession(std::string sessionId) override;
  // ---- device list (the right panel) ----
  QCoro::Task<void> previewByLeadingIcon(std::shared_ptr<model::DeviceDesktop> device, int index,
                                         std::optional<int> subChannel) override;
  QCoro::Task<void> togglePreviewByLeadingImage(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                bool playing) override;
  QCoro::Task<void> togglePreviewByRowDoubleTap(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                bool playing) override;
  void selectDeviceRowImmediately(int index) override;
  QCoro::Task<bool> stopNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr) override;
  void expandedToggledNvrDevice(std::shared_ptr<model::DeviceDesktop> nvr) override;
  // Optical zoom (focus) one step: 1 the plus button, -1 the minus button.
  void guangXueMutiZoom(int step, std::shared_ptr<model::DeviceDesktop> entry);
  void guangXueMutiZoomFocus(int step, std::shared_ptr<model::DeviceDesktop> entry);
  QCoro::Task<void> stopPtzMovementBeforeSwitchMotor(int motor);
  LivePreviewDragPayload buildDeviceDragPayload(const model::DeviceDesktop& entry) const override;
  LivePreviewDragPayload buildNvrChannelDragPayload(const model::DeviceDesktop& nvr, int channel) const override;
  void beginLivePreviewDrag(const LivePreviewDragPayload& payload) override;
  void updateLivePreviewDrag(QPoint globalPosition) override;
  void endLivePreviewDrag() override;
  QCoro::Task<void> saveFunctionSort() override;
  // The order: taken from the device list (not while edited or saving), restored to the
  // saved one, applied to the device-list controller's lists.
  void _syncSortModelList();
  void _restoreSavedSortOrder();
  void _applyCurrentSortToDeviceList();
  // The shared device-list controller (found or made by the set-up; null once it is gone).
  widgets::AppDeviceLogic* deviceLogic() const { return deviceLogic_; }
  TheRightParts& theRight() { return *right_; }
  // The NVR live, stream-mode, sound, talk and cover operations the list calls; they
  // answer nothing (false, none, no effect) until those parts of the page are built.
  QCoro::Task<bool> setNvrStreamMode(std::shared_ptr<model::DeviceDesktop> entry, NvrStreamMode mode,
                                     bool restart = true) override;
  NvrStreamMode getNvrStreamMode(const std::string& deviceId) const override;
  QCoro::Task<bool> stopNvrLiveStream(std::string deviceId, int channel = -1);
  std::optional<bool> getLiveAudioState(const model::DeviceModel& device) const;
  std::optional<bool> getLiveAudioInputState(const model::DeviceModel& device) const;
  QCoro::Task<void> switchLivePlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel,
                                        std::vector<int> txtIds);
  QCoro::Task<void> switchLivePlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel,
                                             std::vector<int> txtIds);
  bool isOpeningTalk(const std::string& deviceId, int channel) const;
  bool hasPendingDeviceTalkClose(const std::string& deviceId) const;
  QCoro::Task<void> updateLiveCover(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr, int channel);
  // ---- device-list views ----
  void setPtzOverlayJoystickEnabled(bool enabled) override;

  // ---- parts ----
  const LivePageServices& services() const { return services_; }
  SavedLivePositions& savedPositions() { return saved_; }
  MainCellAllocator& allocator() { return allocator_; }
  const std::set<std::string>& pendingLiveReconnectDeviceIds() const { return _pendingLiveReconnectDeviceIds; }
  static widgets::DeviceVideoSyncService& sync() { return LivePageSources::sync(); }

 private:
  explicit AppVideoPreviewLogic(std::unique_ptr<AppVideoPreviewParts> parts);
  player_binding::AppPlayerDesktop& player() const { return *services_.player; }
  void onLivePlayOk(int64_t clientPtr, int textureId, int position, int channel);
  QCoro::Task<void> onTextureSizeChanged(int64_t clientPtr, int oldTexture, int newTexture, int channel);
  void onLivePlayBreakDown(int textureId, int channel);
  // The set-up chain (PresetSheetLogic, ControlJoystickLogic, TheRightLogic, TheLiftLogic).
  void initPut();
  void listenToWindow();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void _clearDeferredPlayAllTasks();
  void _clearTimedOutSlotsForDevice(const std::string& deviceId);
  bool _clearTimedOutSlot(int position);
  void _clearNvrWaitingSlotsForChannel(const std::string& deviceId, int channel);
  QCoro::Task<bool> stopStreamOf(std::string deviceId);

  // ---- controller fields ----
  std::unique_ptr<engine::EventStream> _playerCommandStream;
  core::Subscription _selectModelWorkerCamera;
  core::Subscription _selectLayoutModel;
  core::Subscription _activePlayModeWorker;
  core::TimerHandle _timedTimer;
  core::TimerHandle _nvrWaitingStateTimer;
  bool _reconcilingNvrWaitingStates = false;
  std::set<std::string> _restartingNvrWaitingDeviceIds;
  std::map<std::string, int64_t> _lastNvrWaitingRetryAt;
  std::set<std::string> _timedOutStopDeviceIds;
  std::map<std::string, std::shared_ptr<bool>> _timedOutCleanupTasks;
  std::vector<int> _pressedPtzKeyIds;
  std::optional<PtzControlTarget> _ptzKeyboardTarget;
  DirectionMovement _activePtzKeyboardDirection = DirectionMovement::center;
  std::optional<PtzControlTarget> _ptzOverlayTarget;
  DirectionMovement _activePtzOverlayDirection = DirectionMovement::center;
  int _activePtzOverlayIndex = -1;
  bool _restorePtzOverlayDragDrop = false;
  bool _selectingPtzOverlayTarget = false;
  bool _skipNvrMultiMainStreamWarning = false;
  int _playAllBatchId = 0;
  std::set<std::string> _scheduledDeferredPlayAllStarts;
  std::map<std::string, int> _pendingDeferredPlayAllConnections;
  std::set<std::string> _activeDeferredPlayAllConnections;
  std::set<std::string> _pendingLiveReconnectDeviceIds;
  std::map<std::string, std::shared_ptr<bool>> _liveReconnectStarts;
  std::set<std::string> _pendingLiveCoverPaths;
  std::map<int64_t, std::shared_ptr<bool>> _liveCoverCaptureTails;
  std::map<std::string, int> _pageShareNvrTalkChannels;
  std::map<std::string, std::set<std::string>> _pageShareListeningOwners;

  std::unique_ptr<AppVideoPreviewParts> parts_;
  LivePageServices& services_ = parts_->services;
  LivePageSources& sources_ = parts_->sources;
  SavedLivePositions saved_{sources_};
  MainCellAllocator allocator_{state().cells, saved_, sources_};
  bool closed_ = false;
  bool initialised_ = false;
  bool windowListening_ = false;
  QMetaObject::Connection focusConnection_;
  // ---- device list (the right panel) ----
  void setUpTheRight();
  std::shared_ptr<model::DeviceDesktop> listEntryOf(const std::shared_ptr<model::DeviceDesktop>& entry) const;
  QPointer<widgets::AppDeviceLogic> deviceLogic_;
  core::Subscription _devicesLoadingListener;
  std::unique_ptr<TheRightParts> right_;
};

}  // namespace pages
