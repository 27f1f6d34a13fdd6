// The live page's controller: a front over the parts it owns, one per panel and per
// concern (the table in docs/live_page.md). It keeps the page's state and life cycle,
// starts the native player once per process and subscribes to its live events, and
// registers the panels' parts under their facets. Built by the page's binding; UI
// thread only. Every operation that awaits holds a guard of its part or of the
// controller and ends after a wait when it is gone; onClose closes every part.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "engine/encodable_value.h"
#include "pages/app_video_preview/app_video_preview_part_requests.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "pages/app_video_preview/parts/live_extension_main.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/parts/live_page_share.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/parts/preset_sheet_logic.h"
#include "pages/app_video_preview/parts/the_lift_panel.h"
#include "pages/app_video_preview/parts/the_right_panel.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/services/page_controls.h"
#include "platform/shared_reply.h"

namespace engine {
class EventStream;
}
namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {
class LiveExtensionControllerStarts;

// The services and the placement sources, made before the state that reads them.
struct AppVideoPreviewParts {
  explicit AppVideoPreviewParts(LivePageServices given);
  LivePageServices services;
  LivePageSources sources{services};
};

class AppVideoPreviewLogic final : public core::SuperPutController<AppVideoPreviewState>, public ILivePreviewControl {
  Q_OBJECT

 public:
  static constexpr const char* kTypeName = "AppVideoPreviewLogic";

  // Creates the sync service and the full-screen controller when none is registered,
  // builds the parts, then registers itself and its four facets and ILivePreviewControl.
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
  bool isPerformanceModeEnabled() const { return !state().performanceModeShowSubWidgets.value(); }
  int _currentLayoutCellCount() const { return layoutCellsPerPage(state().currentLayoutMode.value()); }
  QCoro::Task<void> _onCurrentLayoutModeChanged(LayoutMode layout);
  // The selected device: the PTZ controls end, the call kind and the preset pictures.
  void _onDeviceChanged(const std::shared_ptr<model::DeviceDesktop>& entry);

  // ---- native player (app_video_preview_player.cpp) ----
  QCoro::Task<bool> _ensureMainPlayerInitialized(std::string folder, double ratio);
  QCoro::Task<void> initePlayer();
  // initePlayer, then the live starts waiting in _waitForPlayerStart go on.
  QCoro::Task<void> _initePlayerThenRelease(std::shared_ptr<platform::SharedReply<bool>> start);

  // ---- the parts (parts/*.h) ----
  TheLiftPanel& lift() { return *lift_; }
  TheRightPanel& right() { return *right_; }
  PresetSheetLogic& presetSheet() { return *presetSheet_; }
  ControlJoystickLogic& joystick() { return *joystick_; }
  LivePtzTargets& ptzTargets() { return *ptzTargets_; }
  LiveResolutionLogic& resolution() { return *resolution_; }
  LivePlayerEvents& playerEvents() { return *playerEvents_; }
  LiveCameraPlay& cameraPlay() { return *cameraPlay_; }
  LiveRecordingLogic& recording() { return *recording_; }
  LiveSoundLogic& sound() { return *sound_; }
  LivePageShare& pageShare() { return *pageShare_; }
  LiveCovers& covers() { return *covers_; }
  LiveNotificationEntry& notificationEntry() { return *notificationEntry_; }
  LiveDrops& drops() { return *drops_; }
  LiveListSelection& selection() { return *selection_; }
  LiveTimeLimitLogic& timeLimit() { return *timeLimit_; }
  LiveReconnectLogic& reconnect() { return *reconnect_; }
  LiveNvrPlay& nvrPlay() { return *nvrPlay_; }
  LiveNvrWaitingSlots& nvrWaiting() { return *nvrWaiting_; }
  LiveExtensionMain& extensionMain() { return *extensionMain_; }
  const LivePageServices& services() const { return services_; }
  SavedLivePositions& savedPositions() { return saved_; }
  MainCellAllocator& allocator() { return allocator_; }
  static widgets::DeviceVideoSyncService& sync() { return LivePageSources::sync(); }
  // Turns the grid to a page for the list selection (empty: the video panel's updatePlayerPage).
  std::function<QCoro::Task<void>(int page, LayoutMode layout)> turnLivePage;

  // ---- entry points others call by name, each its part's ----
  QCoro::Task<void> _onCommandListener(engine::EncodableValue event) {
    return playerEvents_->_onCommandListener(std::move(event));
  }
  QCoro::Task<bool> startLivePlay(std::string deviceId, LiveStartOptions options = {}) {
    return cameraPlay_->startLivePlay(std::move(deviceId), std::move(options));
  }
  QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi = false, int quitCode = 0) {
    return cameraPlay_->stopLivePlay(std::move(deviceId), onlyStopCgi, quitCode);
  }
  QCoro::Task<LivePreviewDropResult> dropDeviceToPreviewSlot(LivePreviewDragPayload payload, int position) {
    return drops_->dropDeviceToPreviewSlot(std::move(payload), position);
  }
  // The AI command service's sound switch and volume of a live device.
  QCoro::Task<nlohmann::ordered_json> applyLivePlayAudioForAi(std::shared_ptr<model::DeviceDesktop> entry,
                                                              std::optional<int> channel, std::optional<bool> listening,
                                                              std::optional<int> volume) {
    return sound_->applyLivePlayAudioForAi(std::move(entry), channel, listening, volume);
  }
  void cancelPtzKeyboardControl() { ptzTargets_->cancelPtzKeyboardControl(); }
  void cancelPtzOverlayControl(std::optional<int> globalIndex = std::nullopt) {
    ptzTargets_->cancelPtzOverlayControl(globalIndex);
  }
  QCoro::Task<bool> openLivePreviewFromNotification(std::string deviceId, int channel) override {
    return notificationEntry_->openLivePreviewFromNotification(std::move(deviceId), channel);
  }
  QCoro::Task<bool> confirmSortBeforeAddDevicePage() override { return right_->confirmSortBeforeAddDevicePage(); }
  QCoro::Task<bool> locatePageShareSession(std::string sessionId) override;
  // The app went to the background: the preset sheet's poll stops.
  void onPaused() override { presetSheet_->onPaused(); }

 private:
  explicit AppVideoPreviewLogic(std::unique_ptr<AppVideoPreviewParts> parts);
  player_binding::AppPlayerDesktop& player() const { return *services_.player; }
  // The set-up chain (PresetSheetLogic, ControlJoystickLogic, TheRightLogic, TheLiftLogic).
  void initPut();
  void listenToWindow();
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<engine::EventStream> _playerCommandStream;
  core::Subscription _selectModelWorkerCamera;
  core::Subscription _selectLayoutModel;
  core::Subscription _activePlayModeWorker;

  std::unique_ptr<AppVideoPreviewParts> parts_;
  LivePageServices& services_ = parts_->services;
  LivePageSources& sources_ = parts_->sources;
  SavedLivePositions saved_{sources_};
  MainCellAllocator allocator_{state().cells, saved_, sources_};
  // The parts, built in this order by the constructor (app_video_preview_logic.cpp).
  std::unique_ptr<AppVideoPreviewRequests> requests_;  // what the parts ask of the page
  std::unique_ptr<ControlJoystickLogic> joystick_;
  std::unique_ptr<PresetSheetLogic> presetSheet_;
  std::unique_ptr<LivePtzTargets> ptzTargets_;
  std::unique_ptr<LiveResolutionLogic> resolution_;
  std::unique_ptr<LiveSoundLogic> sound_;
  std::unique_ptr<LivePageShare> pageShare_;  // the shared pages' cells and the sound bridge
  std::unique_ptr<LiveTimeLimitLogic> timeLimit_;
  std::unique_ptr<LiveRecordingLogic> recording_;
  std::unique_ptr<LiveCovers> covers_;
  std::unique_ptr<LiveNotificationEntry> notificationEntry_;
  std::unique_ptr<LiveNvrWaitingSlots> nvrWaiting_;
  std::unique_ptr<LiveReconnectLogic> reconnect_;
  std::unique_ptr<LiveNvrPlay> nvrPlay_;
  std::unique_ptr<LiveListSelection> selection_;
  std::unique_ptr<LiveDrops> drops_;
  std::unique_ptr<LiveCameraPlay> cameraPlay_;
  std::unique_ptr<LivePlayerEvents> playerEvents_;
  bool closed_ = false;
  std::unique_ptr<TheLiftPanel> lift_;    // registered as TheLiftLogic
  std::unique_ptr<TheRightPanel> right_;  // registered as TheRightLogic
  std::unique_ptr<LiveExtensionControllerStarts> extensionStarts_;  // routed previews' starts
  std::unique_ptr<LiveExtensionMain> extensionMain_;  // the main window's side of the extension windows
  bool initialised_ = false;
  std::shared_ptr<platform::SharedReply<bool>> playerStart_;  // initialise's player start; null before it
  bool windowListening_ = false;
  QMetaObject::Connection focusConnection_;
};

}  // namespace pages
