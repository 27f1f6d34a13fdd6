// Automatic starts of the live page: bringing a device's live view back after its
// stream broke, attempt after attempt with a growing wait between them, play all and
// stop all as numbered batches (devices that are not connected are connected in the
// background, at most four at once, and started one after the other through one
// queue), and pausing devices.
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/coro.h"
#include "basedeps/durations.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_extension_contexts.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_reconnect {

using namespace std::chrono_literals;
using model::DeviceConnectState;
using model::DeviceOnLineState;

// A restart lets the old cells go: it looks "liveRestartReleaseCheckMs" apart, this
// many times, then waits "liveRestartSettleMs" before it starts.
constexpr int kRestartReleaseChecks = 20;

std::string restartTaskId(const std::string& deviceId) { return "restartLivePlay_" + deviceId; }

std::shared_ptr<model::DeviceInfo> reconnectEntry(const std::string& deviceId) {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
}

bool isListedNvr(const std::string& deviceId) {
  auto entry = reconnectEntry(deviceId);
  return entry && entry->type() == "NVR";
}

bool isConnected(const model::DeviceModel& device) {
  return device.connectState.value() == DeviceConnectState::connected;
}

bool isConnectedAndOnline(const model::DeviceModel& device) {
  return isConnected(device) && device.onLineStatus.value() == DeviceOnLineState::online;
}

bool isBeingConnected(const model::DeviceModel& device) {
  const DeviceConnectState state = device.connectState.value();
  return state == DeviceConnectState::connecting || state == DeviceConnectState::logging ||
         state == DeviceConnectState::searchingCar;
}

// A wrong password, a device that refuses the app and one with all its viewers in use
// are not connected again by themselves.
bool refusesReconnect(const model::DeviceModel& device) {
  const DeviceConnectState state = device.connectState.value();
  return state == DeviceConnectState::password || state == DeviceConnectState::illegal ||
         state == DeviceConnectState::maxUser;
}

// The device's live texture list holds a picture.
bool showsLiveTexture(const std::string& deviceId) {
  const auto* list = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(deviceId);
  return list && std::any_of(list->begin(), list->end(), [](int64_t value) { return value > 0; });
}

model::IDeviceProvider* deviceProvider() { return core::tryFind<model::IDeviceProvider>(); }

}  // namespace app_video_preview_reconnect

using namespace app_video_preview_reconnect;

LiveReconnectLogic::LiveReconnectLogic(LiveReconnectNeeds needs)
    : state_(needs.state),
      player_(needs.player),
      devices_(needs.devices),
      extensions_(needs.extensions),
      saved_(needs.saved),
      allocator_(needs.allocator),
      timeLimit_(needs.timeLimit),
      ptzTargets_(needs.ptzTargets),
      play_(needs.play) {}

void LiveReconnectLogic::close() {
  closed_ = true;
  ++_playAllBatchId;
  _pendingDeferredPlayAllConnections.clear();
  _pendingLiveReconnectDeviceIds.clear();
  _liveReconnectStarts.clear();
  _liveReconnectAttempts.clear();
  for (auto& [deviceId, next] : _nextReconnectAttempts) next.cancel();
  _nextReconnectAttempts.clear();
  _reconnectBackOff.clear();
  _awaitingLivePicture.clear();
}

// ---- reconnect ----

// A task waiting on an entry may run after the device list built the device's entry
// again (the new entry takes the waiting tasks over and the old one goes): the list's
// entry for the id, else the one the task was made for while it lives.
std::shared_ptr<model::DeviceDesktop> LiveReconnectLogic::_currentEntry(
    const std::string& deviceId, const std::weak_ptr<model::DeviceDesktop>& madeFor) {
  if (auto listed = devices_.getDModelById(deviceId)) return listed;
  return madeFor.lock();
}

void LiveReconnectLogic::_registerLiveReconnectTasks(const std::shared_ptr<model::DeviceDesktop>& entry) {
  if (!entry) return;
  const std::string deviceId = entry->ownDevice().id;
  QPointer<LiveReconnectLogic> self(this);
  std::weak_ptr<model::DeviceDesktop> weakEntry = entry;
  (void)entry->addConnectedTask(
      [self, deviceId]() -> QCoro::Task<void> {
        if (!self) return []() -> QCoro::Task<void> { co_return; }();
        return self->_restartLivePlayAfterConnection(deviceId);
      },
      restartTaskId(deviceId));
  (void)entry->addDisconnectedTask(
      [self, weakEntry, deviceId]() -> QCoro::Task<void> {
        auto held = self ? self->_currentEntry(deviceId, weakEntry) : nullptr;
        if (!held) return []() -> QCoro::Task<void> { co_return; }();
        return self->_requestLiveReconnect(held);
      },
      restartTaskId(deviceId));
}

QCoro::Task<void> LiveReconnectLogic::_requestLiveReconnect(std::shared_ptr<model::DeviceDesktop> given) {
  auto self = core::guard(this);
  if (!given || closed_) co_return;
  const std::string deviceId = given->ownDevice().id;
  if (extensions_.isAutomaticReconnectSuppressed(deviceId)) {
    forgetReconnect(deviceId);
    co_return;
  }
  auto entry = devices_.getDModelById(deviceId);
  if (!entry) entry = given;
  _registerLiveReconnectTasks(entry);
  if (refusesReconnect(entry->ownDevice())) co_return;
  _pendingLiveReconnectDeviceIds.insert(deviceId);
  syncReconnectingCells();
  if (auto running = _liveReconnectAttempts.find(deviceId); running != _liveReconnectAttempts.end()) {
    auto joining = running->second->outcome();
    (void)co_await std::move(joining);
    co_return;
  }
  if (isReconnectAttemptScheduled(deviceId)) co_return;  // the one that is due comes
  if (_reconnectBackOff.waitBeforeNext(deviceId).count() > 0) {
    _scheduleReconnectAttempt(deviceId);
    co_return;
  }
  auto attempting = _runReconnectAttempt(deviceId);
  co_await std::move(attempting);
}

QCoro::Task<void> LiveReconnectLogic::retryLiveReconnectNow(int cell) {
  auto self = core::guard(this);
  const auto& cells = state().liveReconnectingSlots.value();
  const auto found = cells.find(cell);
  if (found == cells.end() || closed_) co_return;
  const std::string deviceId = found->second.deviceId;
  KQLog::info("直播重连立即重试 device=" + deviceId + " cell=" + std::to_string(cell));
  if (auto next = _nextReconnectAttempts.find(deviceId); next != _nextReconnectAttempts.end()) {
    next->second.cancel();
    _nextReconnectAttempts.erase(next);
  }
  auto attempting = _runReconnectAttempt(deviceId);
  co_await std::move(attempting);
}

void LiveReconnectLogic::forgetReconnect(const std::string& deviceId) {
  _pendingLiveReconnectDeviceIds.erase(deviceId);
  if (auto next = _nextReconnectAttempts.find(deviceId); next != _nextReconnectAttempts.end()) {
    next->second.cancel();
    _nextReconnectAttempts.erase(next);
  }
  _reconnectBackOff.forget(deviceId);
  _awaitingLivePicture.erase(deviceId);
  syncReconnectingCells();
}

void LiveReconnectLogic::abandonReconnect(const std::string& deviceId, const LiveExtensionWindowContext& leaving) {
  const bool running = _liveReconnectAttempts.contains(deviceId);
  forgetReconnect(deviceId);
  if (showsLiveTexture(deviceId)) return;
  const auto elsewhere = [&](int position, const std::string& owner) {
    return owner == deviceId && leaving.localIndexForPosition(position) < 0;
  };
  const auto broken = brokenCells();
  if (std::any_of(broken.begin(), broken.end(), [&](const BrokenCell& cell) { return elsewhere(cell.position, cell.deviceId); }))
    return;
  const auto& waiting = state().livePreviewWaitingSlots.value();
  if (std::any_of(waiting.begin(), waiting.end(), [&](const auto& cell) { return elsewhere(cell.first, cell.second.deviceId); }))
    return;
  if (auto entry = devices_.getDModelById(deviceId)) {
    (void)entry->removeTaskById(restartTaskId(deviceId), model::TaskType::connected);
    (void)entry->removeTaskById(restartTaskId(deviceId), model::TaskType::disconnected);
  }
  const auto listed = reconnectEntry(deviceId);
  const auto session = listed ? listed->device() : nullptr;
  if (!running || !session) return;
  KQLog::info("直播重连已放弃，停止进行中的连接 device=" + deviceId);
  core::launch([](std::shared_ptr<device::CameraDevice> held) -> QCoro::Task<void> {
    auto stopping = held->disconnect();
    (void)co_await std::move(stopping);
  }(session), "live reconnect abandoned");
}

void LiveReconnectLogic::noteStreamRestarted(const std::string& deviceId) {
  _pendingLiveReconnectDeviceIds.erase(deviceId);
  if (auto next = _nextReconnectAttempts.find(deviceId); next != _nextReconnectAttempts.end()) {
    next->second.cancel();
    _nextReconnectAttempts.erase(next);
  }
  if (!showsLiveTexture(deviceId)) _awaitingLivePicture.insert(deviceId);
  syncReconnectingCells();
}

void LiveReconnectLogic::noteLivePicture(const std::string& deviceId) {
  const auto attempts = _reconnectBackOff.attemptsOf(deviceId);
  if (attempts.made > 0) {
    KQLog::info("直播设备恢复画面 device=" + deviceId + " attempts=" + std::to_string(attempts.made) +
                " longest_attempt_ms=" + std::to_string(attempts.longest.count()));
    _lastRecoveries[deviceId] = attempts;
  }
  _reconnectBackOff.forget(deviceId);
  _awaitingLivePicture.erase(deviceId);
  // Back in every cell: no further attempt is due (an NVR with a channel still broken
  // goes on). A device still pending is restarted by its next connection.
  if (!hasBrokenCell(deviceId)) {
    if (auto next = _nextReconnectAttempts.find(deviceId); next != _nextReconnectAttempts.end()) {
      next->second.cancel();
      _nextReconnectAttempts.erase(next);
    }
  }
  syncReconnectingCells();
}

std::vector<LiveReconnectLogic::BrokenCell> LiveReconnectLogic::brokenCells() const {
  std::vector<BrokenCell> cells;
  for (const auto& [position, broken] : state().cells.disconnectedSlots)
    cells.push_back(BrokenCell{position, broken.deviceId, broken.channel});
  // A window's cell keeps its broken stream's negated id and its owner.
  for (const auto& context : extensions_.contexts().connected()) {
    if (context->closing) continue;
    for (int local = 0; local < context->capacity(); ++local) {
      if (context->textureIds()[static_cast<size_t>(local)] >= -1) continue;
      const int position = context->basePosition() + local;
      if (const auto owner = context->streamOwnerAt(position))
        cells.push_back(BrokenCell{position, owner->deviceId, owner->channel});
    }
  }
  return cells;
}

bool LiveReconnectLogic::hasBrokenCell(const std::string& deviceId) const {
  const auto cells = brokenCells();
  return std::any_of(cells.begin(), cells.end(), [&](const BrokenCell& cell) { return cell.deviceId == deviceId; });
}

void LiveReconnectLogic::_scheduleReconnectAttempt(const std::string& deviceId) {
  const auto wait = _reconnectBackOff.waitBeforeNext(deviceId);
  QPointer<LiveReconnectLogic> self(this);
  _nextReconnectAttempts[deviceId] = core::Clock::instance().singleShot(wait, this, [self, deviceId] {
    if (!self) return;
    self->_nextReconnectAttempts.erase(deviceId);
    core::launch(self->_runReconnectAttempt(deviceId), "live reconnect attempt");
  });
}

QCoro::Task<void> LiveReconnectLogic::_runReconnectAttempt(std::string deviceId) {
  auto self = core::guard(this);
  const auto task =
      joinOrStartLiveTask(_liveReconnectAttempts, deviceId, [&] { return _reconnectAttempt(deviceId); });
  auto waiting = task->outcome();
  (void)co_await std::move(waiting);  // the attempt logs its own failure
  if (self) forgetLiveTask(_liveReconnectAttempts, deviceId, task);
}

// One attempt: a session found connected must still answer on its link (else it is
// taken down), a session that is not connected is connected with a wake-up, and a
// connected device's stream starts again in its cells. While the device is still
// pending afterwards, the next attempt is scheduled after its back-off.
QCoro::Task<void> LiveReconnectLogic::_reconnectAttempt(std::string deviceId) {
  auto self = core::guard(this);
  auto stillWanted = [&]() {
    return self && !closed_ && _pendingLiveReconnectDeviceIds.contains(deviceId) &&
           !extensions_.isAutomaticReconnectSuppressed(deviceId);
  };
  if (!stillWanted()) co_return;
  _reconnectBackOff.noteAttempt(deviceId);
  const auto started = core::Clock::instance().monotonic();
  try {
    auto entry = devices_.getDModelById(deviceId);
    if (!entry) {
      forgetReconnect(deviceId);  // no longer listed
      co_return;
    }
    const auto model = entry->ownDeviceModel();
    if (refusesReconnect(*model)) {
      forgetReconnect(deviceId);
      co_return;
    }
    bool connected = isConnected(*model);
    bool dropped = false;
    const auto listed = reconnectEntry(deviceId);
    const auto session = listed ? listed->device() : nullptr;
    if (connected && session && session->connectState() == device::CameraConnectState::connected) {
      auto asking = session->answersOnItsLink();
      const bool alive = co_await std::move(asking);
      CORE_GUARD_OR_RETURN(self);
      if (!stillWanted()) co_return;  // its cells went meanwhile: nothing is connected for them
      if (!alive) {
        KQLog::warn("直播设备连接已无应答，重新连接 device=" + deviceId);
        auto dropping = session->dropDeadLink();
        co_await std::move(dropping);
        CORE_GUARD_OR_RETURN(self);
        connected = false;
        dropped = true;
      }
    }
    // A device that connects by itself is restarted by its connected task.
    if (!connected && (dropped || !isBeingConnected(*model)) && stillWanted()) {
      if (auto* provider = deviceProvider()) {
        auto connecting = provider->connectDevice(model, true);
        (void)co_await std::move(connecting);
        CORE_GUARD_OR_RETURN(self);
      }
      connected = isConnected(*model);
    }
    if (connected && stillWanted()) {
      auto restarting = _restartLivePlayAfterConnection(deviceId);
      co_await std::move(restarting);
      CORE_GUARD_OR_RETURN(self);
    }
  } catch (const std::exception& error) {
    KQLog::error("直播设备自动重连失败 device=" + deviceId + ": " + error.what() + "\n");
  }
  CORE_GUARD_OR_RETURN(self);
  _reconnectBackOff.noteAttemptTook(deviceId, core::Clock::instance().monotonic() - started);
  // A device that plays in all its cells needs no further attempt (its broken-down
  // event, should it come later, asks for one).
  const bool plays = showsLiveTexture(deviceId) && !hasBrokenCell(deviceId);
  if (stillWanted() && !plays && !isReconnectAttemptScheduled(deviceId)) _scheduleReconnectAttempt(deviceId);
  syncReconnectingCells();
}

void LiveReconnectLogic::syncReconnectingCells() {
  std::map<int, LiveReconnectingSlot> cells;
  const auto& ids = state().textureIds.value();
  for (const BrokenCell& broken : brokenCells()) {
    if (!_pendingLiveReconnectDeviceIds.contains(broken.deviceId) && !_awaitingLivePicture.contains(broken.deviceId))
      continue;
    // A main cell that shows a stream again is not broken any more.
    const bool main = broken.position >= 0 && broken.position < static_cast<int>(ids.size());
    if (broken.position < 0 || (main && ids[static_cast<size_t>(broken.position)] >= 0)) continue;
    LiveReconnectingSlot slot{broken.deviceId, broken.channel, {}, LivePreviewWaitingReason::connecting};
    if (auto entry = devices_.getDModelById(broken.deviceId)) {
      slot.title = entry->getName(broken.channel);
      if (!entry->isNvr && entry->ownDevice().isSupportLowPower.value() == std::optional<bool>(true))
        slot.reason = LivePreviewWaitingReason::waking;
    }
    cells[broken.position] = std::move(slot);
  }
  if (cells == state().liveReconnectingSlots.value()) return;
  std::string shown;
  for (const auto& [position, slot] : cells) shown += (shown.empty() ? "" : ",") + std::to_string(position);
  KQLog::info("直播重连中的画面 cells=" + (shown.empty() ? std::string("-") : shown));
  state().liveReconnectingSlots.set(std::move(cells));
  extensions_.scheduleStateSync();  // a window's cells show it too
}

QCoro::Task<void> LiveReconnectLogic::_restartLivePlayAfterConnection(std::string deviceId) {
  auto self = core::guard(this);
  const auto task = joinOrStartLiveTask(_liveReconnectStarts, deviceId,
                                        [&] { return _restartLivePlayAfterConnectionInternal(deviceId); });
  auto waiting = task->outcome();
  const auto failure = co_await std::move(waiting);
  if (self) forgetLiveTask(_liveReconnectStarts, deviceId, task);
  if (failure) throw std::runtime_error(*failure);
}

QCoro::Task<void> LiveReconnectLogic::_restartLivePlayAfterConnectionInternal(std::string deviceId) {
  auto self = core::guard(this);
  auto stillWanted = [&]() { return self && !closed_ && _pendingLiveReconnectDeviceIds.contains(deviceId); };
  if (!stillWanted()) co_return;
  if (extensions_.isAutomaticReconnectSuppressed(deviceId)) {
    _pendingLiveReconnectDeviceIds.erase(deviceId);
    co_return;
  }
  auto entry = devices_.getDModelById(deviceId);
  if (!entry || !isConnected(entry->ownDevice())) co_return;
  for (int check = 0; check < kRestartReleaseChecks && showsLiveTexture(deviceId); ++check) {
    auto waiting = core::sleepFor(basedeps::clientDuration("liveRestartReleaseCheckMs"));
    co_await std::move(waiting);
    CORE_GUARD_OR_RETURN(self);
  }
  if (showsLiveTexture(deviceId)) co_return;  // it plays; it stays pending
  auto settling = core::sleepFor(basedeps::clientDuration("liveRestartSettleMs"));
  co_await std::move(settling);
  CORE_GUARD_OR_RETURN(self);
  entry = devices_.getDModelById(deviceId);
  if (!stillWanted() || !entry || !isConnected(entry->ownDevice()) ||
      extensions_.isAutomaticReconnectSuppressed(deviceId)) {
    co_return;
  }
  bool restarted = false;
  if (entry->isNvr) {
    const auto model = entry->ownDeviceModel();
    if (model->onLineStatus.value() != DeviceOnLineState::online) co_return;
    const auto mask = static_cast<uint64_t>(entry->livePlayMaskNvr.value());
    const auto resolutions = static_cast<uint64_t>(entry->livePlayResolutionMaskNvr.value());
    if (mask == 0) {
      _pendingLiveReconnectDeviceIds.erase(deviceId);
      co_return;
    }
    if (auto* provider = deviceProvider()) {
      auto reading = provider->getNvrDeviceStatus(model);
      (void)co_await std::move(reading);
      CORE_GUARD_OR_RETURN(self);
    }
    if (!stillWanted() || !isConnectedAndOnline(*model)) co_return;
    auto playing = play_.restartReconnectedNvrChannels(deviceId, mask, resolutions);
    restarted = co_await std::move(playing);
  } else {
    auto starting = play_.startCamera(deviceId, true);
    restarted = co_await std::move(starting);
  }
  CORE_GUARD_OR_RETURN(self);
  if (restarted) noteStreamRestarted(deviceId);
}

// ---- play all and stop all ----

QCoro::Task<void> LiveReconnectLogic::switchAllLivePlay(bool on) {
  auto self = core::guard(this);
  if (closed_) co_return;
  const auto entries = devices_.desktopDevices();
  const int batch = ++_playAllBatchId;
  saved_.playAllBatchId = batch;
  saved_.playAllReservations.clear();
  saved_.playAllReservationBatchId = on ? batch : -1;
  _clearDeferredPlayAllTasks(entries);
  if (!on) {
    auto stopping = play_.stopAllDevices(entries);
    co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self);
    timeLimit_.cancelTimedTimer();
    co_return;
  }
  std::vector<SavedPositionDevice> listed;
  for (const auto& entry : entries) listed.push_back(SavedPositionDevice{entry->ownDevice().id, entry->isNvr});
  auto preparing = saved_.preparePlayAllReservations(listed, batch);
  const std::vector<size_t> order = co_await std::move(preparing);
  CORE_GUARD_OR_RETURN(self);
  for (size_t index : order) {
    if (_playAllBatchId != batch || closed_ || index >= entries.size()) co_return;
    // The list may have been built again while this waited: a start that waits for the
    // connection belongs on the device's current entry, where the connection runs it.
    const auto entry = _currentEntry(listed[index].deviceId, entries[index]);
    const auto& model = entry->ownDevice();
    const std::string deviceId = model.id;
    if (state().cells.hasActiveLiveTexture(deviceId, entry->isNvr,
                                           static_cast<uint64_t>(entry->livePlayMaskNvr.value()))) {
      continue;
    }
    if (!isConnected(model)) {
      _deferPlayAllUntilConnected(entry, batch);
      continue;
    }
    if (isListedNvr(deviceId)) {
      auto toggling = play_.switchNvrPlayAll(entry, true);
      co_await std::move(toggling);
      CORE_GUARD_OR_RETURN(self);
      auto rollingBack = _rollbackStaleDeferredPlayAllStart(entry, true, batch);
      co_await std::move(rollingBack);
    } else {
      auto starting = wakeUpAndStartPlay(entry->ownDeviceModel(), batch);
      co_await std::move(starting);
    }
    CORE_GUARD_OR_RETURN(self);
  }
}

QCoro::Task<void> LiveReconnectLogic::wakeUpAndStartPlay(std::shared_ptr<model::DeviceModel> device, int batch) {
  auto self = core::guard(this);
  if (!device || batch != _playAllBatchId || closed_) co_return;
  auto entry = devices_.getDModelById(device->id);
  if (!isConnected(*device)) {
    if (entry) _deferPlayAllUntilConnected(entry, batch);
    co_return;
  }
  auto starting = play_.startCamera(device->id, false);
  (void)co_await std::move(starting);
  CORE_GUARD_OR_RETURN(self);
  if (entry) {
    auto rollingBack = _rollbackStaleDeferredPlayAllStart(entry, false, batch);
    co_await std::move(rollingBack);
  }
}

void LiveReconnectLogic::_deferPlayAllUntilConnected(const std::shared_ptr<model::DeviceDesktop>& entry, int batch) {
  const auto& model = entry->ownDevice();
  const std::string deviceId = model.id;
  const std::string taskId = _deferredPlayAllTaskId(deviceId);
  QPointer<LiveReconnectLogic> self(this);
  std::weak_ptr<model::DeviceDesktop> weakEntry = entry;
  (void)entry->removeTaskById(taskId, model::TaskType::connected);
  (void)entry->addConnectedTask(
      [self, weakEntry, deviceId, batch]() -> QCoro::Task<void> {
        auto held = self ? self->_currentEntry(deviceId, weakEntry) : nullptr;
        if (!held) return []() -> QCoro::Task<void> { co_return; }();
        return self->_queueDeferredPlayAllStart(held, batch);
      },
      taskId, 1);
  KQLog::info("播放全部延后未连接设备 device=" + deviceId + " batch=" + std::to_string(batch) +
              " state=" + model::toString(model.connectState.value()));
  if (isConnected(model)) {
    (void)entry->removeTaskById(taskId, model::TaskType::connected);
    core::launch(_queueDeferredPlayAllStart(entry, batch), "play all start after connection");
    return;
  }
  _scheduleDeferredPlayAllConnection(entry, batch);
}

void LiveReconnectLogic::_scheduleDeferredPlayAllConnection(const std::shared_ptr<model::DeviceDesktop>& entry,
                                                            int batch) {
  const auto& model = entry->ownDevice();
  if (batch != _playAllBatchId || closed_ || isConnected(model) || _isDeviceConnecting(model)) return;
  _pendingDeferredPlayAllConnections.schedule(model.id, batch);
  _drainDeferredPlayAllConnections();
}

void LiveReconnectLogic::_drainDeferredPlayAllConnections() {
  while (!closed_) {
    const auto next = _pendingDeferredPlayAllConnections.takeNext(_playAllBatchId);
    if (!next) return;
    QPointer<LiveReconnectLogic> self(this);
    const std::string deviceId = *next;
    auto connection = LiveSharedTask::start(_connectDeferredPlayAllDevice(deviceId, _playAllBatchId));
    auto finishing = [](QPointer<LiveReconnectLogic> owner, LiveSharedTaskPtr running,
                        std::string id) -> QCoro::Task<void> {
      auto waiting = running->outcome();
      (void)co_await std::move(waiting);  // a failure is logged by the connection itself
      if (!owner) co_return;
      owner->_pendingDeferredPlayAllConnections.finish(id);
      owner->_drainDeferredPlayAllConnections();
    };
    core::launch(finishing(self, connection, deviceId), "play all background connection");
  }
}

QCoro::Task<void> LiveReconnectLogic::_connectDeferredPlayAllDevice(std::string deviceId, int batch) {
  auto self = core::guard(this);
  if (batch != _playAllBatchId || closed_) co_return;
  auto entry = devices_.getDModelById(deviceId);
  if (!entry) co_return;
  const auto model = entry->ownDeviceModel();
  if (isConnected(*model) || _isDeviceConnecting(*model)) co_return;
  KQLog::info("播放全部后台连接 device=" + deviceId + " batch=" + std::to_string(batch) +
              " state=" + model::toString(model->connectState.value()));
  try {
    if (auto* provider = deviceProvider()) {
      auto connecting = provider->connectDevice(model, true);
      (void)co_await std::move(connecting);
    }
  } catch (const std::exception& error) {
    KQLog::error("播放全部后台连接失败 device=" + deviceId + " batch=" + std::to_string(batch) + ": " + error.what() +
                 "\n");
  }
}

QCoro::Task<void> LiveReconnectLogic::_queueDeferredPlayAllStart(std::shared_ptr<model::DeviceDesktop> given,
                                                                 int batch) {
  const std::string deviceId = given->ownDevice().id;
  const std::string key = std::to_string(batch) + ":" + deviceId;
  if (_scheduledDeferredPlayAllStarts.contains(key) || closed_) co_return;
  _scheduledDeferredPlayAllStarts.insert(key);
  QPointer<LiveReconnectLogic> self(this);
  auto step = [self, deviceId, batch, key]() -> QCoro::Task<void> {
    if (!self) return []() -> QCoro::Task<void> { co_return; }();
    return self->runDeferredPlayAllStart(deviceId, batch, key);
  };
  auto queued = _deferredPlayAllStartTail.run(step);
  co_await std::move(queued);
}

QCoro::Task<void> LiveReconnectLogic::runDeferredPlayAllStart(std::string deviceId, int batch, std::string key) {
  auto self = core::guard(this);
  try {
    auto entry = devices_.getDModelById(deviceId);
    if (batch == _playAllBatchId && !closed_ && entry && isConnected(entry->ownDevice())) {
      const bool nvr = isListedNvr(deviceId);
      KQLog::info("播放全部连接后补播 device=" + deviceId + " batch=" + std::to_string(batch) +
                  " isNvr=" + (nvr ? "true" : "false"));
      if (nvr && !entry->liveNvrPlayAll.value()) {
        auto toggling = play_.switchNvrPlayAll(entry, true);
        co_await std::move(toggling);
        CORE_GUARD_OR_RETURN(self);
        auto rollingBack = _rollbackStaleDeferredPlayAllStart(entry, true, batch);
        co_await std::move(rollingBack);
      } else if (!nvr && allocator_.normalLiveRequiredSlots(deviceId) != 0) {
        auto starting = play_.startCamera(deviceId, false);
        (void)co_await std::move(starting);
        CORE_GUARD_OR_RETURN(self);
        auto rollingBack = _rollbackStaleDeferredPlayAllStart(entry, false, batch);
        co_await std::move(rollingBack);
      }
    }
  } catch (const std::exception& error) {
    KQLog::error("播放全部连接后补播失败 device=" + deviceId + ": " + error.what() + "\n");
  }
  CORE_GUARD_OR_RETURN(self);
  _scheduledDeferredPlayAllStarts.erase(key);
}

QCoro::Task<void> LiveReconnectLogic::_rollbackStaleDeferredPlayAllStart(std::shared_ptr<model::DeviceDesktop> entry,
                                                                         bool isNvr, int batch) {
  if (batch == _playAllBatchId || !entry) co_return;
  const std::string deviceId = entry->ownDevice().id;
  KQLog::info("播放全部回滚过期补播 device=" + deviceId + " batch=" + std::to_string(batch) +
              " current=" + std::to_string(_playAllBatchId));
  if (isNvr) {
    auto toggling = play_.switchNvrPlayAll(entry, false);
    co_await std::move(toggling);
  } else {
    auto stopping = play_.stopCamera(deviceId);
    co_await std::move(stopping);
  }
}

void LiveReconnectLogic::_clearDeferredPlayAllTasks(const std::vector<std::shared_ptr<model::DeviceDesktop>>& entries) {
  _pendingDeferredPlayAllConnections.clear();
  for (const auto& entry : entries) {
    (void)entry->removeTaskById(_deferredPlayAllTaskId(entry->ownDevice().id), model::TaskType::connected);
  }
}

void LiveReconnectLogic::_clearDeferredPlayAllTasks() { _clearDeferredPlayAllTasks(devices_.desktopDevices()); }

bool LiveReconnectLogic::_isDeviceConnecting(const model::DeviceModel& device) {
  const DeviceConnectState state = device.connectState.value();
  return state == DeviceConnectState::connecting || state == DeviceConnectState::logging;
}

// ---- pause ----

QCoro::Task<bool> LiveReconnectLogic::switchPause(std::string deviceId, bool pause, int channel) {
  auto self = core::guard(this);
  if (pause) {
    ptzTargets_.cancelForDevice(deviceId);
  }
  auto entry = reconnectEntry(deviceId);
  auto session = entry ? entry->device() : nullptr;
  const int64_t handle = session ? session->clientPtr().value_or(-1) : -1;
  if (handle <= 0) co_return false;
  if (!pause) {
    if (auto limit = state().simSupportVideoTime.find(deviceId); limit != state().simSupportVideoTime.end()) {
      state().simTimedTimes[deviceId] = limit->second;
    }
  }
  auto setting = player_.setPause(handle, 0, pause, channel);
  const player_binding::PlayerReply reply = co_await std::move(setting);
  co_return player_binding::isTrue(reply);
}

QCoro::Task<void> LiveReconnectLogic::switchAllLivePlayPause(bool pause) {
  auto self = core::guard(this);
  for (const auto& entry : devices_.desktopDevices()) {
    if (!self || closed_) co_return;
    auto switching = switchPause(entry->ownDevice().id, pause, -1);
    (void)co_await std::move(switching);
  }
}

}  // namespace pages
