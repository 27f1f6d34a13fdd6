/*
 * Fills the port structs of the cache, readiness and batch parts with closures that call the real
 * services. Most closures look the device up by its main id at call time rather than holding a
 * camera, so a device that has left the store ends in a null, an empty optional or a false. Calls
 * that need a wait go through free coroutines that hold their own arguments. The services are
 * captured by reference and must outlive the ports; the replay engine is held through a QPointer
 * and checked before use.
 */
#include "pages/app_loca_play/local_play_service_ports.h"

#include <QPointer>
#include <chrono>

#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_cache_dialogs.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "platform/user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "shell/startup/main_player_start.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::local_play {
namespace local_play_service_ports {

// Used by stopTransfer for NVR channels; the other source kinds are stopped without a slot number.
constexpr int kNvrDownloadSlot = 3;

std::shared_ptr<model::DeviceInfo> listedEntry(const std::string& mainId) {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(mainId);
}

// Null both when the main id is not listed and when its entry has no device, so callers need one
// check for the two cases.
std::shared_ptr<device::CameraDevice> cameraOf(const std::string& mainId) {
  const auto entry = listedEntry(mainId);
  return entry ? entry->device() : nullptr;
}

// The free coroutines below take everything by value: a port's closure may be gone
// before the answer comes.
QCoro::Task<bool> answered(QCoro::Task<player_binding::PlayerReply> call) {
  const player_binding::PlayerReply reply = co_await std::move(call);
  co_return player_binding::isTrue(reply);
}

// Waits for a call and drops its answer, so that a call with a result can fill a port that returns
// none.
template <typename T>
QCoro::Task<void> ignored(QCoro::Task<T> call) {
  (void)co_await std::move(call);
}

// An answer that is false from the start. It lets a port without a command layer return the same
// task type as one that sends a command.
QCoro::Task<bool> refused() { co_return false; }

// Both raw pointers are used before the first wait and not after it, so the coroutine does not
// need the services once the call is out. A null main device answers false without asking the
// player.
QCoro::Task<bool> describe(player_binding::AppPlayerDesktop* player, widgets::AppDeviceLogic* devices, int64_t handle,
                           CacheDevice mainDevice, bool isNvrChannel) {
  if (!mainDevice) co_return false;
  auto updating = player->updateDeviceInfo(handle, playerDeviceInfoOf(devices->getBaseInfo(*mainDevice, isNvrChannel)));
  const player_binding::PlayerReply reply = co_await std::move(updating);
  co_return player_binding::isTrue(reply);
}

// The QPointer becomes null when the engine is destroyed, so it is tested here rather than where
// the closure was made. An empty result and a result whose own flag is false both count as a
// failed preparation.
QCoro::Task<bool> nvrDownload(QPointer<LocalReplayEngine> engine, widgets::NvrCompatibleInfo info,
                              std::shared_ptr<model::DeviceDesktop> desktop, std::optional<std::string> cachedCopy,
                              std::shared_ptr<model::RecordFileModel> record, int64_t seconds) {
  const auto camera = cameraOf(info.mainId);
  if (!engine || !camera || !desktop) co_return false;
  auto preparing = engine->prepareAndStartNvrReplay(camera, info, desktop, cachedCopy, record, 0, 0, seconds, 1);
  const std::optional<NvrReplayPrepareResult> prepared = co_await std::move(preparing);
  co_return prepared.has_value() && prepared->result;
}

QCoro::Task<void> stopTransfer(widgets::NvrCompatibleInfo info, local_cache::CacheSourceKind kind) {
  const auto camera = cameraOf(info.mainId);
  device::CardCommand* card = camera ? camera->layer<device::CardCommand>() : nullptr;
  // With no camera or no command layer there is nothing to send a stop to, and the task simply
  // ends.
  if (!card) co_return;
  // Only an NVR channel has its own stop command; the other kinds share the record file stop.
  if (kind == local_cache::CacheSourceKind::nvrChannel) {
    auto stopping = card->stopDownNVR(kNvrDownloadSlot);
    (void)co_await std::move(stopping);
  } else {
    auto stopping = card->stopRecordFile();
    (void)co_await std::move(stopping);
  }
}

// The answer is read from the device's state after the attempt, not from the connect call. The
// shared pointer taken by value keeps the model alive across the wait.
QCoro::Task<bool> connected(widgets::AppDeviceLogic* devices, CacheDevice device) {
  if (!device) co_return false;
  auto connecting = devices->connectDevice(device);
  co_await std::move(connecting);
  co_return device->connectState.value() == model::DeviceConnectState::connected;
}

// Wraps the dialog's choice in an optional because the port's type allows for no answer; here the
// optional is always filled.
QCoro::Task<std::optional<widgets::ReplayBatchFileFailureAction>> batchFileFailure(bool isExport, std::string fileName) {
  auto asking = showLocalBatchFileFailedDialog(nullptr, isExport, QString::fromStdString(fileName));
  const widgets::ReplayBatchFileFailureAction choice = co_await std::move(asking);
  co_return choice;
}

}  // namespace local_play_service_ports

using namespace local_play_service_ports;

// Builds the ports of LocalRecordCache. None of the closures runs here; each looks up devices,
// sessions and the player's state when it is called, so the ports can be made before a device is
// connected.
LocalRecordCachePorts recordCachePortsOf(widgets::AppDeviceLogic& devices, player_binding::AppPlayerDesktop& player,
                                         widgets::DeviceVideoSyncService& sync, LocalReplayEngine& engine) {
  LocalRecordCachePorts ports;
  ports.cachedCopy = [&devices](std::string cacheName, std::string deviceId) {
    return devices.checkRecordFileLocalExists(std::move(cacheName), std::move(deviceId));
  };
  ports.listedMainDevice = [&devices](const std::string& mainId) -> CacheDevice {
    // The device store is asked first: a main id that is no longer listed there gives null, even
    // if the device list could still supply a model for it.
    if (!listedEntry(mainId)) return nullptr;
    const auto desktop = devices.getDModelById(mainId);
    return desktop ? desktop->ownDeviceModel() : nullptr;
  };
  // An empty optional means no camera. LocalRecordCache then falls back to a temporary player
  // number, as it does for a handle of 0 or less.
  ports.sessionHandle = [](const std::string& mainId) -> std::optional<int64_t> {
    const auto camera = cameraOf(mainId);
    return camera ? camera->clientPtr() : std::nullopt;
  };
  ports.describeDevice = [&player, &devices](int64_t handle, CacheDevice mainDevice, bool isNvrChannel) {
    return describe(&player, &devices, handle, std::move(mainDevice), isNvrChannel);
  };
  ports.startWholeFile = [](std::string mainId, std::string recordName) {
    const auto camera = cameraOf(mainId);
    device::CardCommand* card = camera ? camera->layer<device::CardCommand>() : nullptr;
    // A missing camera or command layer counts as a refused start, so the caller sees one kind of
    // failure.
    return card ? card->startRecordFile(std::move(recordName)) : refused();
  };
  ports.startTimelineDown = [](std::string mainId, std::vector<device::RecordTimeLineDown> spans) {
    const auto camera = cameraOf(mainId);
    device::CardCommand* card = camera ? camera->layer<device::CardCommand>() : nullptr;
    return card ? card->startRecordLineFileDown(std::move(spans)) : refused();
  };
  ports.prepareNvrDownload = [&devices, engine = QPointer<LocalReplayEngine>(&engine)](
                                 widgets::NvrCompatibleInfo info, std::optional<std::string> cachedCopy,
                                 std::shared_ptr<model::RecordFileModel> record, int64_t seconds) {
    // Looked up in its own statement, before info is moved into the call. Inside the argument list
    // the order of evaluation is not fixed, and mainId could already have been moved away.
    auto desktop = devices.getDModelById(info.mainId);
    return nvrDownload(engine, std::move(info), std::move(desktop), std::move(cachedCopy), std::move(record), seconds);
  };
  ports.stopDeviceTransfer = [](widgets::NvrCompatibleInfo info, local_cache::CacheSourceKind kind) {
    return stopTransfer(std::move(info), kind);
  };
  ports.cacheRecordSource = [&player](int64_t handle, int64_t size, int64_t stream, int64_t kind,
                                      std::string recordName, std::string exportName) {
    return answered(player.cacheRecordSource(handle, size, stream, kind, std::move(recordName), false,
                                             std::move(exportName)));
  };
  ports.cancelCacheRecordSource = [&player](int64_t handle) {
    return ignored(player.cancelCacheRecordSource(handle, false));
  };
  ports.resolveEventTarget = [&devices, engine = QPointer<LocalReplayEngine>(&engine)](
                                 int64_t handle, std::optional<int> channel) -> std::optional<LocalCacheEventTarget> {
    if (!engine) return std::nullopt;
    std::shared_ptr<model::DeviceDesktop> desktop;
    // A missing channel is taken as 0. The engine also fills desktop, whose own model becomes the
    // target's main device; if either is null the target is empty and the event is dropped by the
    // cache.
    const auto device = engine->eventDevice(handle, channel.value_or(0), &desktop);
    if (!device || !desktop) return std::nullopt;
    return LocalCacheEventTarget{device, desktop->ownDeviceModel(), devices.getNvrCompatibleInfo(*device)};
  };
  ports.snack = [](const QString& title, const QString& text) {
    (void)core::Snack::show(text, title, std::chrono::seconds(3));
  };
  // Uses one folder per user, named by the user's id: id 42 gives "42". With no user signed in, or
  // a folder that cannot be made, the result is empty and the cache keeps the directory it had.
  ports.ensureStorageDirectory = []() -> std::optional<std::string> {
    const auto user = platform::UserManager::getInstance().currentUser();
    if (!user) return std::nullopt;
    auto folder = services::AppStorageDirectoryMapper::ensureDirectory(
        services::AppStorageDirectoryType::localVideoCache, std::to_string(user->id));
    if (!folder) return std::nullopt;
    return *folder.value;
  };
  // Reads the flag at each call, so a player that becomes ready after the ports were made is
  // noticed.
  ports.playerReady = [&sync] { return sync.playerInit; };
  ports.sendUserInfo = [&player] { return ignored(shell::sendPlayerUserInfo(player)); };
  ports.desktop = [&devices](const std::string& mainId) { return devices.getDModelById(mainId); };
  return ports;
}

LocalCacheReadinessPorts cacheReadinessPortsOf(widgets::AppDeviceLogic& devices) {
  LocalCacheReadinessPorts ports;
  // Connected alone is not enough: the main device must also still be listed, because the cache
  // commands find their camera through that entry.
  ports.isReady = [](const model::DeviceModel& device) {
    return device.connectState.value() == model::DeviceConnectState::connected &&
           listedEntry(widgets::nvrCompatibleInfoOf(device).mainId) != nullptr;
  };
  ports.confirmKeepAwake = [](CacheDevice device, bool isExport) {
    // The charge state is optional; comparing it with a filled true makes an unknown state count
    // as not on mains power.
    const bool onMainsPower = device && device->isCharge.value() == std::optional<bool>(true);
    return showKeepAwakeDialog(nullptr, isExport, onMainsPower);
  };
  // Without a registered provider the wakeNvrChannel port stays empty. The provider is looked up
  // once, here, so one registered later is not picked up by these ports.
  if (auto* provider = core::Locator::global().tryFind<model::IDeviceProvider>()) {
    ports.wakeNvrChannel = [provider](CacheDevice nvr, int channel) { return provider->wakeupNVRChn(nvr, channel); };
  }
  ports.connect = [&devices](CacheDevice device) { return connected(&devices, std::move(device)); };
  ports.snack = [](const QString& text) { (void)core::Snack::show(text); };
  return ports;
}

// Builds the ports of the batch part. Both dialogs are opened without a parent widget, and their
// texts are passed by value because the answer comes after the closure has returned.
LocalBatchPorts batchPortsOf(widgets::AppDeviceLogic& devices) {
  LocalBatchPorts ports;
  ports.desktop = [&devices](const std::string& mainId) { return devices.getDModelById(mainId); };
  ports.confirmFileFailure = [](bool isExport, std::string fileName) {
    return batchFileFailure(isExport, std::move(fileName));
  };
  ports.confirmTraffic = [](QString total, QString threshold) {
    return showBatchTrafficDialog(nullptr, std::move(total), std::move(threshold));
  };
  return ports;
}

}  // namespace pages::local_play
