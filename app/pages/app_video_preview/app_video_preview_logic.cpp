/*
 * Runs the live preview page: it builds the helpers that share one state, starts the player,
 * reacts to device, layout, play mode and window changes, and shuts everything down on close. The
 * constructor creates and registers the helpers; onInit then launches initialise, which brings up
 * the player before it attaches the listeners. Code that needs the player awaits
 * _waitForPlayerStart, which is released through the shared reply in playerStart_. Since
 * coroutines can resume after the page has closed or been destroyed, they check a guard on the
 * controller and then closed_ before they go on.
 */
#include "pages/app_video_preview/sub_window_and_share_hooks.h"
#include "pages/app_video_preview/app_video_preview_logic.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStringList>
#include <QWindow>

#include "core/coro.h"
#include "core/service_locator.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/parts/live_extension_start_ops.h"
#include "pages/chrome/fullscreen_controller.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

using widgets::DeviceVideoSyncService;

AppVideoPreviewParts::AppVideoPreviewParts(LivePageServices given)
    : services(LivePageServices::resolve(std::move(given))) {
  auto& locator = core::Locator::global();
  // A service that is already registered is kept, so pages created later share it instead of
  // replacing it.
  if (!locator.isRegistered<DeviceVideoSyncService>()) {
    locator.put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
  }
  (void)FullscreenController::to();
}

// The base is initialised before the members, so it can still read `parts` here; ownership moves
// to parts_ only afterwards.
AppVideoPreviewLogic::AppVideoPreviewLogic(std::unique_ptr<AppVideoPreviewParts> parts)
    : core::SuperPutController<AppVideoPreviewState>(
          std::make_shared<AppVideoPreviewState>(parts->sources, parts->services.settingsBox)),
      parts_(std::move(parts)) {
  // These services are dereferenced without a check, so resolving the parts must have supplied
  // them.
  auto& devices = *services_.devices;
  auto& player = *services_.player;
  auto& extensions = *services_.extensions;
  requests_ = std::make_unique<AppVideoPreviewRequests>(*this);
  auto& asks = *requests_;
  // The order from here on is a dependency order: each helper takes references to ones built above
  // it. For example, nvrPlay_ needs timeLimit_, nvrWaiting_ and reconnect_. Moving a helper above
  // one it uses would dereference an empty pointer.
  joystick_ = std::make_unique<ControlJoystickLogic>(state());
  presetSheet_ = std::make_unique<PresetSheetLogic>(state(), *joystick_, services_.player);
  ptzTargets_ = std::make_unique<LivePtzTargets>(
      LivePtzTargetsNeeds{state(), *joystick_, devices, services_.settingsBox, asks});
  resolution_ = std::make_unique<LiveResolutionLogic>(LiveResolutionNeeds{state(), sources_, devices, asks});
  sound_ = std::make_unique<LiveSoundLogic>(LiveSoundNeeds{state(), player, devices, *services_.pageShare});
  pageShare_ = std::make_unique<LivePageShare>(LivePageShareNeeds{state(), extensions, *sound_, *services_.pageShare});
  timeLimit_ = std::make_unique<LiveTimeLimitLogic>(LiveTimeLimitNeeds{state(), player, devices, asks});
  recording_ = std::make_unique<LiveRecordingLogic>(
      LiveRecordingNeeds{state(), player, devices, *services_.localPlayback});
  covers_ = std::make_unique<LiveCovers>(player);
  notificationEntry_ = std::make_unique<LiveNotificationEntry>(LiveNotificationNeeds{state(), devices, asks});
  nvrWaiting_ = std::make_unique<LiveNvrWaitingSlots>(
      LiveNvrWaitingNeeds{state(), devices, extensions, allocator_, saved_, *resolution_, asks});
  reconnect_ = std::make_unique<LiveReconnectLogic>(LiveReconnectNeeds{
      state(), player, devices, extensions, saved_, allocator_, *timeLimit_, *ptzTargets_, asks});
  nvrPlay_ = std::make_unique<LiveNvrPlay>(
      LiveNvrPlayNeeds{state(), player, devices, extensions, sources_, saved_, allocator_, *timeLimit_, *nvrWaiting_,
                       *reconnect_, *ptzTargets_, *sound_, asks});
  selection_ = std::make_unique<LiveListSelection>(
      LiveListSelectionNeeds{state(), devices, extensions, allocator_, *ptzTargets_, asks});
  drops_ = std::make_unique<LiveDrops>(LiveDropsNeeds{state(), devices, sources_, saved_, allocator_,
                                                      services_.settingsBox, *nvrPlay_, *resolution_, asks,
                                                      *notificationEntry_});
  cameraPlay_ = std::make_unique<LiveCameraPlay>(
      LiveCameraPlayNeeds{state(), player, devices, extensions, sources_, saved_, allocator_, services_.settingsBox,
                          *timeLimit_, *reconnect_, *ptzTargets_, *recording_, asks});
  playerEvents_ = std::make_unique<LivePlayerEvents>(
      LivePlayerEventsNeeds{state(), devices, extensions, *cameraPlay_, *covers_, *timeLimit_, *nvrWaiting_,
                            *reconnect_, *selection_, *resolution_, *sound_, asks});
  lift_ = std::make_unique<TheLiftPanel>(TheLiftNeeds{state(), services_, sources_, *resolution_, *reconnect_, *sound_,
                                                      *recording_, *ptzTargets_, *selection_, closed_});
  right_ = std::make_unique<TheRightPanel>(TheRightNeeds{state(), services_, *cameraPlay_, *nvrPlay_, *resolution_,
                                                         *reconnect_, *selection_, *ptzTargets_, *sound_, *covers_});
  extensionStarts_ = std::make_unique<LiveExtensionControllerStarts>(LiveExtensionStartParts{
      state(), extensions, devices, *notificationEntry_, allocator_, *nvrPlay_, *nvrWaiting_, *cameraPlay_});
  // Comes after the other helpers because it takes references to most of them, both panels'
  // objects included.
  extensionMain_ = std::make_unique<LiveExtensionMain>(
      LiveExtensionMainNeeds{state(), extensions, services_.player, devices, services_.pageShare.get(), *ptzTargets_,
                             *recording_, *resolution_, *reconnect_, *lift_, asks, extensionStarts_.get(),
                             LiveExtensionStopParts{devices, *reconnect_, *nvrPlay_, *cameraPlay_, *sound_,
                                                    *playerEvents_, *right_},
                             LiveExtensionDropParts{saved_, sources_, allocator_, *notificationEntry_, *drops_,
                                                    *resolution_, services_.player, {}},
                             pageShare_.get()});
  // Lets the sources park an NVR channel at a position through nvrWaiting_. The callback captures
  // this controller, so it may be called only while the controller lives.
  sources_.holdWaitingNvrChannel = [this](model::DeviceDesktop& nvr, int channel, int position,
                                          NvrChannelAvailability availability) {
    state().previewPos[nvr.ownDevice().id].setAt(channel, position);
    nvrWaiting_->_setNvrWaitingSlot(nvr, channel, position, availability);
  };
  // Hooks supplied by the caller win; the panel's own are used only when none were given.
  if (!services_.pageShareHooks) services_.pageShareHooks = lift_->sharedWindowHooks();
  initPut();
}

AppVideoPreviewLogic::~AppVideoPreviewLogic() {
  // Covers a controller destroyed without being closed. The qualified name calls this class's
  // version, since virtual dispatch no longer reaches a derived class here. The helpers still
  // exist, as members are destroyed after this body.
  if (!closed_) AppVideoPreviewLogic::onClose();
}

// Registers objects that already exist and stay owned by this controller, so it has to run after
// all of them are built.
void AppVideoPreviewLogic::initPut() {
  lazyPut<PresetSheetLogic>(*presetSheet_);
  lazyPut<ControlJoystickLogic>(*joystick_);
  // The panels' views find the page under its tag.
  lazyPut<AppVideoPreviewLogic>(*this);
  lazyPut<TheRightLogic>(*right_);
  right_->setUp();
  lazyPut<TheLiftLogic>(*lift_);
  lift_->setUp();
  // The main window finds the live page without a tag.
  core::Locator::global().putRef<ILivePreviewControl>(*this);
}

void AppVideoPreviewLogic::onInit() {
  SuperPutController::onInit();
  // Launched, not awaited: onInit returns before the player is ready.
  core::launch(initialise(), "live page start-up");
}

// Answers whether the page is still open, not whether the player started: the reply's own value is
// dropped. When no start is pending it answers at once.
QCoro::Task<bool> AppVideoPreviewLogic::_waitForPlayerStart() {
  auto self = core::guard(this);
  // The local copy keeps the reply alive during the wait, even if the controller and its
  // playerStart_ go away.
  if (const auto start = playerStart_; start && !start->ready()) {
    auto answer = platform::SharedReply<bool>::wait(start);
    (void)co_await answer;
    // The controller may have been destroyed during the wait, so this must come before closed_ is
    // read.
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return !closed_;
}

QCoro::Task<void> AppVideoPreviewLogic::initialise() {
  auto self = core::guard(this);
  pageShare_->registerDeviceAudioBridge();
  extensionMain_->configureMainWindow();
  auto& sync = LivePageSources::sync();
  const auto start = std::make_shared<platform::SharedReply<bool>>();
  // Published before the first wait, so that callers arriving during start-up wait for this reply
  // instead of passing straight through.
  playerStart_ = start;
  auto starting = _ensureMainPlayerInitialized(sync.appdir.toStdString(), sync.dpi);
  const bool ready = co_await std::move(starting);
  // Stands before the guard because waiters must be released even when the controller is gone;
  // returning first would leave them suspended. `start` is a local, and the short circuit on
  // `self` keeps closed_ from being read on a destroyed object.
  if (!self || !ready || closed_) start->set(false);
  CORE_GUARD_OR_RETURN(self);
  if (!ready || closed_) co_return;
  // Not awaited, so the listeners below are attached while the player is still being set up. That
  // coroutine sets the reply when it ends.
  core::launch(_initePlayerThenRelease(start), "live player start-up");
  _selectModelWorkerCamera = state().deviceModel.listen(
      [this](const std::shared_ptr<model::DeviceDesktop>& entry) { _onDeviceChanged(entry); });
  _selectLayoutModel = state().currentLayoutMode.listen([this](const LayoutMode& layout) {
    core::launch(_onCurrentLayoutModeChanged(layout), "live layout change");
  });
  // Leaving live play ends keyboard and overlay PTZ control; a change to live play needs nothing.
  _activePlayModeWorker = sync.activePlayMode.listen([this](const widgets::DesktopPlayMode& mode) {
    if (mode == widgets::DesktopPlayMode::livePlayMode) return;
    cancelPtzKeyboardControl();
    cancelPtzOverlayControl();
  });
  listenToWindow();
  initialised_ = true;
}

// `start` is taken by value, so the coroutine holds its own share of the reply.
QCoro::Task<void> AppVideoPreviewLogic::_initePlayerThenRelease(std::shared_ptr<platform::SharedReply<bool>> start) {
  // Only the parameter after the wait: the page may be gone by then.
  try {
    auto setting = initePlayer();
    co_await std::move(setting);
  } catch (...) {
    // A failed set-up releases the waiters too, before the error travels on to the launcher;
    // otherwise they would wait for good.
    start->set(true);
    throw;
  }
  start->set(true);
}

void AppVideoPreviewLogic::onClose() {
  if (closed_) return;
  // Set before anything is torn down, so that coroutines resumed by the steps below already see
  // the page as closed. It also makes a second call, such as the destructor's, return at once.
  closed_ = true;
  playerEvents_->close();
  reconnect_->close();  // the play-all batch ends; waiting connections and restarts are forgotten
  selection_->close();
  drops_->close();
  resolution_->close();
  timeLimit_->close();
  nvrWaiting_->close();
  covers_->close();
  // Starts waiting for the player end now (they see the page closed).
  if (playerStart_) playerStart_->set(false);
  ++state().deviceSelectionRevision;  // pending reveals and focus steps end without effect
  cancelPtzKeyboardControl();
  cancelPtzOverlayControl();
  state().cells.disconnectedSlots.clear();
  notificationEntry_->close();
  // The timers are cancelled while they are still in the map, then the map is emptied.
  for (auto& [key, timer] : state().recordTimers) timer.cancel();
  state().recordTimers.clear();
  state().livePreviewWaitingSlots.set({});
  reconnect_->_clearDeferredPlayAllTasks();
  // A page closed before initialise reached listenToWindow has no filter or connection to remove.
  if (windowListening_) {
    qApp->removeEventFilter(this);
    QObject::disconnect(focusConnection_);
    windowListening_ = false;
  }
  right_->closeTheRightLogic();
  // From here on, device, layout and play mode changes no longer call into the closed page.
  _selectModelWorkerCamera.cancel();
  _selectLayoutModel.cancel();
  _activePlayModeWorker.cancel();
  _playerCommandStream.reset();
  // The close chain: the preset sheet, the video panel, then the base.
  presetSheet_->close();
  lift_->closeTheLiftLogic();
  lift_->windowHooks().detach();  // a sub render window that runs stays
  // Another live page may have taken over this registration by now; only an entry that still
  // points to this page is removed.
  if (core::tryFind<ILivePreviewControl>() == this) (void)core::Locator::global().deleteInstance<ILivePreviewControl>();
  SuperPutController::onClose();
}

// ---- window ----

void AppVideoPreviewLogic::listenToWindow() {
  // Guards against a second filter and connection, and against running without an application
  // object.
  if (windowListening_ || !qApp) return;
  windowListening_ = true;
  qApp->installEventFilter(this);
  // A null window means that no window of this application has the focus. Moving between its own
  // windows passes a non-null one and leaves PTZ control running.
  focusConnection_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (window == nullptr) onWindowBlur();
  });
}

bool AppVideoPreviewLogic::eventFilter(QObject* watched, QEvent* event) {
  // isWindowType must be tested before the cast, which is valid only for a QWindow. The parent
  // test leaves out embedded child windows.
  if (event->type() == QEvent::Close && watched->isWindowType() && static_cast<QWindow*>(watched)->parent() == nullptr) {
    core::launch(onWindowClose(), "live page window close");
  }
  return false;
}

// With the focus gone, the release of a held key may never arrive here, so PTZ control is ended
// now.
void AppVideoPreviewLogic::onWindowBlur() {
  cancelPtzKeyboardControl();
  cancelPtzOverlayControl();
}

QCoro::Task<void> AppVideoPreviewLogic::onWindowClose() {
  onWindowBlur();
  co_return;
}

void AppVideoPreviewLogic::closeSubWindowForApplicationExit() { lift_->windowHooks().closeSubWindowForApplicationExit(); }

// The new layout value is not used. The hovered index belonged to the former arrangement, so it is
// reset before the resolution rules are scheduled again.
QCoro::Task<void> AppVideoPreviewLogic::_onCurrentLayoutModeChanged(LayoutMode) {
  cancelPtzOverlayControl();
  state().hoveredPtzOverlayIndex.set(-1);
  resolution_->_scheduleAutoResolutionRules();
  co_return;
}

// Hands back the inner task itself; this method is not a coroutine and adds no wait of its own.
QCoro::Task<bool> AppVideoPreviewLogic::locatePageShareSession(std::string sessionId) {
  return lift_->windowHooks().locatePageShareSession(std::move(sessionId));
}

// ---- the selected device ----

void AppVideoPreviewLogic::_onDeviceChanged(const std::shared_ptr<model::DeviceDesktop>& entry) {
  cancelPtzKeyboardControl();
  // The overlay may itself be changing the selection to its target; cancelling then would end the
  // control it is about to start.
  if (!ptzTargets_->selectingOverlayTarget()) cancelPtzOverlayControl();
  // An empty selection still ends PTZ control above, but changes nothing else.
  if (!entry) return;
  model::DeviceModel& own = entry->ownDevice();
  // Without a known version the block is skipped and isVideoCallDevice keeps its former value.
  if (const auto& version = own.currentSystemVer.value()) {
    QStringList parts = QString::fromStdString(*version).split('.');
    // A version with fewer than four parts is replaced by zeros, so it matches no rule below and
    // indexing stays in range: "10.63.120" has three parts and becomes 0.0.0.0.
    if (parts.size() < 4) parts = {"0", "0", "0", "0"};
    bool call = own.isSupportVideoCall.value() || own.isSupportOneTouchCall.value() > 0;
    if (parts[0] == "10" && (parts[1] == "63" || parts[1] == "64" || parts[1] == "65") && parts[2] == "120")
      call = true;
    if (own.isHaveScreen.value()) call = true;
    state().isVideoCallDevice.set(call);
  }
  // The cruise data is requested for device(), which may be null, while the call and motor checks
  // read ownDevice().
  auto selected = entry->device();
  if (selected && selected->isSupportPresetCruise.value()) {
    if (auto* settings = core::tryFind<model::IDeviceSettingProvider>()) {
      // The three requests are launched separately, so none waits for another and their answers
      // may arrive in any order.
      core::launch(settings->getPresetCruiseLine(selected), "getPresetCruiseLine");
      core::launch(settings->getPresetCruiseLinePoints(selected), "getPresetCruiseLinePoints");
      core::launch(settings->getPresetCruisePlan(selected), "getPresetCruisePlan");
    }
  }
  // A camera with a motor syncs its watch position with the preset sheet.
  if (own.haveMotor.value().value_or(false)) core::launch(presetSheet_->_dealWithPresetWatchPosition(), "preset pictures");
}

}  // namespace pages
