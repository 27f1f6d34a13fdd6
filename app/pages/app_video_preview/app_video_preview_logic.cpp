#include "pages/app_video_preview/app_video_preview_logic.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include "core/coro.h"
#include "core/service_locator.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/chrome/fullscreen_controller.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

using widgets::DeviceVideoSyncService;

AppVideoPreviewParts::AppVideoPreviewParts(LivePageServices given)
    : services(LivePageServices::resolve(std::move(given))) {
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<DeviceVideoSyncService>()) {
    locator.put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
  }
  (void)FullscreenController::to();
}

AppVideoPreviewLogic::AppVideoPreviewLogic(std::unique_ptr<AppVideoPreviewParts> parts)
    : core::SuperPutController<AppVideoPreviewState>(
          std::make_shared<AppVideoPreviewState>(parts->sources, parts->services.settingsBox)),
      parts_(std::move(parts)) {
  sources_.holdWaitingNvrChannel = [this](model::DeviceDesktop& nvr, int channel, int position,
                                          NvrChannelAvailability availability) {
    state().previewPos[nvr.ownDevice().id].setAt(channel, position);
    _setNvrWaitingSlot(nvr, channel, position, availability);
  };
  initPut();
}

AppVideoPreviewLogic::~AppVideoPreviewLogic() {
  if (!closed_) AppVideoPreviewLogic::onClose();
}

void AppVideoPreviewLogic::initPut() {
  lazyPut<PresetSheetLogic>(*this);
  lazyPut<ControlJoystickLogic>(*this);
  lazyPut<TheRightLogic>(*this);
  lazyPut<TheLiftLogic>(*this);
  // The main window finds the live page without a tag.
  core::Locator::global().putRef<ILivePreviewControl>(*this);
}

void AppVideoPreviewLogic::onInit() {
  SuperPutController::onInit();
  core::launch(initialise(), "live page start-up");
}

QCoro::Task<void> AppVideoPreviewLogic::initialise() {
  auto self = core::guard(this);
  services_.pageShare->registerDeviceAudioBridge(PageShareAudioBridge{
      [](std::string, PageShareDeviceTarget, bool) -> QCoro::Task<bool> { co_return false; },
      [](PageShareDeviceTarget, bool) -> QCoro::Task<bool> { co_return false; },
      [](const PageShareSource&) { return std::vector<PageShareDeviceTarget>{}; },
  });
  services_.extensions->configureMain(LiveExtensionMainHandlers{
      [](const std::string&) {},
      [](LiveExtensionPreviewRequest) -> QCoro::Task<bool> { co_return false; },
      kMainCellCount,
  });
  auto& sync = LivePageSources::sync();
  auto starting = _ensureMainPlayerInitialized(sync.appdir.toStdString(), sync.dpi);
  const bool ready = co_await std::move(starting);
  CORE_GUARD_OR_RETURN(self);
  if (!ready || closed_) co_return;
  core::launch(initePlayer(), "live player start-up");
  _selectModelWorkerCamera = state().deviceModel.listen(
      [this](const std::shared_ptr<model::DeviceDesktop>& entry) { _onDeviceChanged(entry); });
  _selectLayoutModel = state().currentLayoutMode.listen([this](const LayoutMode& layout) {
    core::launch(_onCurrentLayoutModeChanged(layout), "live layout change");
  });
  _activePlayModeWorker = sync.activePlayMode.listen([this](const widgets::DesktopPlayMode& mode) {
    if (mode == widgets::DesktopPlayMode::livePlayMode) return;
    cancelPtzKeyboardControl();
    cancelPtzOverlayControl();
  });
  listenToWindow();
  initialised_ = true;
}

void AppVideoPreviewLogic::onClose() {
  if (closed_) return;
  closed_ = true;
  ++state().deviceSelectionRevision;  // pending reveals and focus steps end without effect
  cancelPtzKeyboardControl();
  cancelPtzOverlayControl();
  ++_playAllBatchId;
  _pendingDeferredPlayAllConnections.clear();
  _pendingLiveReconnectDeviceIds.clear();
  _liveReconnectStarts.clear();
  if (_liveCovers) _liveCovers->clear();
  state().cells.disconnectedSlots.clear();
  _nvrWaitingStateTimer.cancel();
  _restartingNvrWaitingDeviceIds.clear();
  _lastNvrWaitingRetryAt.clear();
  _timedOutCleanupTasks.clear();
  state().livePreviewWaitingSlots.set({});
  _clearDeferredPlayAllTasks();
  if (windowListening_) {
    qApp->removeEventFilter(this);
    QObject::disconnect(focusConnection_);
    windowListening_ = false;
  }
  closeTheRightLogic();
  _selectModelWorkerCamera.cancel();
  _selectLayoutModel.cancel();
  _activePlayModeWorker.cancel();
  _playerCommandStream.reset();
  // The close chain: the preset sheet, the video panel, then the base.
  closeTheLiftLogic();
  if (core::tryFind<ILivePreviewControl>() == this) (void)core::Locator::global().deleteInstance<ILivePreviewControl>();
  SuperPutController::onClose();
  cancelTimedTimer();
}

void AppVideoPreviewLogic::_clearDeferredPlayAllTasks() {
  for (const auto& wrapper : services_.devices->desktopDevices()) {
    auto model = wrapper->device();
    if (model) (void)wrapper->removeTaskById("playAllAfterConnected_" + model->id, model::TaskType::connected);
  }
}

// ---- window ----

void AppVideoPreviewLogic::listenToWindow() {
  if (windowListening_ || !qApp) return;
  windowListening_ = true;
  qApp->installEventFilter(this);
  focusConnection_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (window == nullptr) onWindowBlur();
  });
}

bool AppVideoPreviewLogic::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched->isWindowType() && static_cast<QWindow*>(watched)->parent() == nullptr) {
    core::launch(onWindowClose(), "live page window close");
  }
  return false;
}

void AppVideoPreviewLogic::onWindowBlur() {
  cancelPtzKeyboardControl();
  cancelPtzOverlayControl();
}

QCoro::Task<void> AppVideoPreviewLogic::onWindowClose() {
  onWindowBlur();
  co_return;
}

void AppVideoPreviewLogic::closeSubWindowForApplicationExit() {
  // The sub render window's process comes with that window; none runs before it.
}

QCoro::Task<void> AppVideoPreviewLogic::_onCurrentLayoutModeChanged(LayoutMode) {
  cancelPtzOverlayControl();
  state().hoveredPtzOverlayIndex.set(-1);
  autoResolutionUpdate();
  core::launch(autoNvrResolutionUpdate(), "automatic NVR stream");
  co_return;
}

// ---- later parts: nothing until built ----

void AppVideoPreviewLogic::cancelPtzKeyboardControl() {
  _pressedPtzKeyIds.clear();
  _ptzKeyboardTarget.reset();
  _activePtzKeyboardDirection = DirectionMovement::center;
}

void AppVideoPreviewLogic::cancelPtzOverlayControl() {
  _ptzOverlayTarget.reset();
  _activePtzOverlayDirection = DirectionMovement::center;
  _activePtzOverlayIndex = -1;
}

void AppVideoPreviewLogic::cancelTimedTimer() { _timedTimer.cancel(); }

QCoro::Task<bool> AppVideoPreviewLogic::handlePlayPause(int64_t, bool) { co_return false; }
QCoro::Task<bool> AppVideoPreviewLogic::handleAudioListen(int64_t, bool) { co_return false; }
QCoro::Task<bool> AppVideoPreviewLogic::handleAudioVolumeChange(int64_t, int) { co_return false; }
QCoro::Task<bool> AppVideoPreviewLogic::handleAudioTalk(int64_t, bool) { co_return false; }
QCoro::Task<bool> AppVideoPreviewLogic::handleAudioInputVolumeChange(int64_t, int) { co_return false; }
QCoro::Task<bool> AppVideoPreviewLogic::handleRecording(int64_t, bool) { co_return false; }
QCoro::Task<void> AppVideoPreviewLogic::updatePlayerPage(int, LayoutMode) { co_return; }
void AppVideoPreviewLogic::handleLayoutChange(LayoutMode) {}
void AppVideoPreviewLogic::closeTheLiftLogic() { cancelPtzKeyboardControl(); }
QCoro::Task<void> AppVideoPreviewLogic::onDeviceSelected(std::shared_ptr<model::DeviceDesktop>, int, bool,
                                                         std::optional<int>) {
  co_return;
}
QCoro::Task<bool> AppVideoPreviewLogic::playNvrSubChannel(int, std::shared_ptr<model::DeviceDesktop>, bool) {
  co_return false;
}
QCoro::Task<void> AppVideoPreviewLogic::toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop>,
                                                                     std::optional<bool>) {
  co_return;
}
void AppVideoPreviewLogic::syncNvrPlayAllState(model::DeviceDesktop&, std::optional<uint64_t>) {}
uint64_t AppVideoPreviewLogic::_buildPlayableNvrMask(const model::DeviceDesktop&) const { return 0; }
void AppVideoPreviewLogic::copyDeviceId(const std::string&) {}
QCoro::Task<void> AppVideoPreviewLogic::startPlay(std::shared_ptr<model::DeviceModel>) { co_return; }
void AppVideoPreviewLogic::stopPlay(std::shared_ptr<model::DeviceModel>) {}
std::optional<bool> AppVideoPreviewLogic::getAudioState(const model::DeviceDesktop&, int) const { return std::nullopt; }
void AppVideoPreviewLogic::switchPlayAudio(std::shared_ptr<model::DeviceDesktop>, bool, int) {}
std::optional<bool> AppVideoPreviewLogic::getAudioInputState(const model::DeviceModel&) const { return std::nullopt; }
bool AppVideoPreviewLogic::isOpeningInputAudio(const model::DeviceDesktop&, int) const { return false; }
void AppVideoPreviewLogic::switchPlayInputAudio(std::shared_ptr<model::DeviceDesktop>, bool, int) {}
std::string AppVideoPreviewLogic::getDeviceTalkWarningMessage(const model::DeviceModel&) const { return {}; }
bool AppVideoPreviewLogic::hasPendingDeviceTalkCloseForDevice(const model::DeviceModel&) const { return false; }
std::vector<int> AppVideoPreviewLogic::getLiveCoverChannels(const model::DeviceDesktop&) const { return {}; }
QCoro::Task<void> AppVideoPreviewLogic::refreshDeviceCover(std::shared_ptr<model::DeviceDesktop>, int) { co_return; }
void AppVideoPreviewLogic::onReorderSort(int, int) {}
QCoro::Task<void> AppVideoPreviewLogic::refreshDeviceListWithSortPrompt() { co_return; }
void AppVideoPreviewLogic::closeTheRightLogic() {}
void AppVideoPreviewLogic::handleListener(DirectionMovement, int, const model::DeviceModel*) {}
void AppVideoPreviewLogic::stopPtzMovementForTarget(std::optional<int>, const std::string&, DirectionMovement, bool,
                                                    int, int) {}
std::shared_ptr<model::DeviceModel> AppVideoPreviewLogic::getPresetTargetDevice() const { return nullptr; }
std::optional<std::string> AppVideoPreviewLogic::getPresetUid() const { return std::nullopt; }
void AppVideoPreviewLogic::ensurePresetPositionList() {}
std::optional<QString> AppVideoPreviewLogic::getPresetFilePath(const QString&, int) const { return std::nullopt; }
QCoro::Task<bool> AppVideoPreviewLogic::openLivePreviewFromNotification(std::string, int) { co_return false; }
QCoro::Task<bool> AppVideoPreviewLogic::confirmSortBeforeAddDevicePage() { co_return true; }
QCoro::Task<bool> AppVideoPreviewLogic::locatePageShareSession(std::string) { co_return false; }

}  // namespace pages
