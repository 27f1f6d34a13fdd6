/*
 * Stores a JPEG of a camera or NVR channel in the signed-in user's snapshot folder, taken either
 * from the device or from a replay frame. The handler settles user, device, source, channel,
 * timeline policy and session first, then hands them to a SnapshotRun that carries the request
 * through its suspensions. The device path gets a file from the device, or failing that from the
 * cover of a live view, and copies it into the folder. The replay path waits for a shown frame and
 * has the player write into the folder directly. Waits are bounded by a monotonic clock and end in
 * a coded failure.
 */
#include "ai_command/skills/save_snapshot_ai_command_skill.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "ai_command/ai_command_logger.h"
#include "ai_command/skills/ai_command_device_matcher.h"
#include "ai_command/skills/ai_command_media_readers.h"
#include "ai_command/skills/ai_command_replay_pages.h"
#include "ai_command/skills/ai_command_skill_services.h"
#include "ai_command/skills/device_query_skills.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/snapshot_command.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "pages/app_video_preview/parts/the_right_panel.h"
#include "pages/home/app_home_logic.h"
#include "platform/user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"
#include "widgets/services/device_video_sync_service.h"

namespace ai_command {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Session = std::shared_ptr<device::CameraDevice>;

// Put before each stage that SnapshotRun logs: "match" becomes "save_snapshot.match".
constexpr const char* kStage = "save_snapshot.";

// Gives null for a service that is not registered. Callers look a service up again after a
// co_await instead of keeping the pointer, as it may have been removed in between.
template <typename T>
T* serviceOf() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<T>() ? locator.tryFind<T>() : nullptr;
}

// How long each wait lasts and how often it looks.
struct Wait {
  milliseconds poll;
  milliseconds limit;  // zero: the request's limit
};
// The zero limit means that the request's timeout bounds this wait; only the poll interval is
// taken from here.
constexpr Wait kLiveCoverWait{milliseconds(250), milliseconds(0)};
constexpr Wait kReplayTargetWait{milliseconds(250), milliseconds(0)};
// A look every 120 ms for 2000 ms makes at most 18 looks: at 0, 120 and so on up to 1920, and a
// last one at about 2040, after which the deadline test ends the loop.
constexpr Wait kReplayFileWait{milliseconds(120), milliseconds(2000)};
// After the page started the replay at the play time, before the frame is looked for.
constexpr milliseconds kReplayPlayPause(900);
// A cover counts as fresh when written no earlier than this before the fallback began.
constexpr milliseconds kCoverFreshnessSlack(1000);

std::string cameraStateText(device::CameraConnectState state) {
  // Indexed by the enum's numeric value, so the names must stand in the enum's order. An added
  // state needs its entry here, or the index names the wrong state or runs past the ten entries.
  static constexpr std::array<const char*, 10> names = {"connecting", "logging", "connected", "timeout", "disconnect",
                                                        "password",   "maxUser", "offline",   "illegal", "none"};
  return std::string("CameraConnectState.") + names[size_t(state)];
}

std::string deviceStateText(model::DeviceConnectState state) {
  return "DeviceConnectState." + std::string(model::enumName(state));
}

// The literal word "null" counts as absent, like an empty text. The id is trimmed before it gets
// here, so blanks around it make no difference.
bool isNull(const std::string& text) { return text.empty() || text == "null"; }

// The NVR channel's model, when the channel names a usable slot.
std::shared_ptr<model::DeviceModel> channelModel(const model::DeviceDesktop& entry, std::optional<int64_t> channel) {
  // Both bounds are tested on the signed value before the cast, since -1 would turn into a huge
  // index. With four slots, channels 0 to 3 pass and 4 gives null.
  if (!channel || *channel < 0 || *channel >= int64_t(entry.nvrList.size())) return nullptr;
  auto slot = entry.nvrList[size_t(*channel)];
  // A slot that exists but carries no id is treated like a missing one.
  if (!slot || isNull(trimmed(slot->nvrId))) return nullptr;
  return slot;
}

// The player frame a replay capture takes.
struct SnapshotTarget {
  int64_t clientPtr = 0;
  int mode = 0;  // 1 device-recording replay, 2 cloud replay
  // The NVR index where there is one, otherwise the position of the shown texture in the page's
  // list.
  int channel = 0;
  // Only reported in the answer; the player is addressed by handle, mode and channel.
  int64_t textureId = 0;
};

// One request from its match to its answer. It must be built after the checks in handle(), because
// match_.entry and session_ are dereferenced here without a test. It lives in the frame of
// handle(), which awaits the member coroutines, so the object outlasts their suspensions.
class SnapshotRun {
 public:
  SnapshotRun(AiCommandContext context, AiCommandRequest request, AiCommandDeviceMatch match, Session session,
              SnapshotSource source, std::optional<widgets::ReplayTimelineLoadPolicy> policy, int timeoutSeconds,
              std::string userId)
      : context_(context),
        request_(std::move(request)),
        match_(std::move(match)),
        session_(std::move(session)),
        source_(source),
        policy_(policy),
        timeout_(timeoutSeconds),
        userId_(std::move(userId)),
        deviceData_(AiCommandDeviceMatcher::deviceResultData(match_)) {}

  void log(const OrderedJson& details, const std::string& message, const std::string& stage) const {
    context_.logger->write(details, message, request_.requestId, kStage + stage);
  }
  AiCommandResponse fail(std::string code, std::string message, std::optional<OrderedJson> data) const {
    return AiCommandResponse::failure(std::move(code), std::move(message), request_.requestId, std::move(data));
  }
  OrderedJson deviceData() const { return deviceData_; }
  // Puts the model's and the session's view of the connection side by side, read at the moment of
  // the call; connectResult appears only when a connection attempt has returned one.
  OrderedJson connectionStateData(std::optional<model::DeviceConnectState> result) const {
    OrderedJson data = deviceData_;
    if (result) data["connectResult"] = deviceStateText(*result);
    data["deviceModelConnectState"] = deviceStateText(model().connectState.value());
    data["cameraConnectState"] = cameraStateText(session_->connectState());
    return data;
  }
  // The entry's own model, for an NVR too; the model of a channel comes from channelModel().
  model::DeviceModel& model() const { return match_.entry->ownDevice(); }
  std::string wireName() const { return std::string(snapshotSourceWireName(source_)); }

  QCoro::Task<AiCommandResponse> deviceSnapshot(bool useCache);
  QCoro::Task<AiCommandResponse> replaySnapshot();

 private:
  QCoro::Task<std::optional<std::filesystem::path>> captureSnapshotSafely(bool useCache);
  QCoro::Task<std::optional<std::filesystem::path>> captureSnapshotFromLiveFallback();
  QCoro::Task<bool> startLiveForFallback(int channel);
  QCoro::Task<std::optional<AiCommandResponse>> prepareReplayForSnapshot(core::PreciseTime playTime);
  std::optional<SnapshotTarget> resolveReplaySnapshotTarget() const;
  QCoro::Task<std::optional<SnapshotTarget>> waitForReplaySnapshotTarget();
  QCoro::Task<std::optional<std::string>> captureReplayFrame(const SnapshotTarget& target);
  AiCommandResponse copySnapshotToUserDirectory(const std::filesystem::path& file, bool useCache);
  std::optional<std::string> userSnapshotPath() const;

  AiCommandContext context_;
  AiCommandRequest request_;
  AiCommandDeviceMatch match_;
  Session session_;
  SnapshotSource source_;
  // Empty for a device snapshot; a replay request without a valid policy is refused before a run
  // is built.
  std::optional<widgets::ReplayTimelineLoadPolicy> policy_;
  // Seconds, from 3 to 30. It bounds each wait by itself and not the whole request: with 8, the
  // device command may take 8 seconds and the wait for a live cover another 8.
  int timeout_;
  std::string userId_;
  // Must stay declared after match_: members are initialised in declaration order, and the
  // constructor computes this one from match_.
  OrderedJson deviceData_;
};

// Builds a new QFileInfo on each call, because a kept one could answer from its cache and miss a
// file written between two polls. A file stamped exactly at notBefore counts as fresh.
bool freshFile(const QString& path, const QDateTime& notBefore) {
  const QFileInfo info(path);
  return info.exists() && info.lastModified() >= notBefore;
}

// Turns each exception derived from std::exception into a log line and an empty result, so that
// deviceSnapshot can go on to the live fallback. A session without the command layer, or a channel
// without a usable slot, ends in the same empty result but is not logged.
QCoro::Task<std::optional<std::filesystem::path>> SnapshotRun::captureSnapshotSafely(bool useCache) {
  try {
    auto* command = session_->layer<device::SnapshotCommand>();
    if (!command) co_return std::nullopt;
    if (!match_.entry->isNvr) {
      auto file = co_await command->getSnapshot(useCache, seconds(timeout_));
      co_return file;
    }
    const auto slot = channelModel(*match_.entry, match_.channel);
    if (!slot) co_return std::nullopt;
    // The channel can be dereferenced here because channelModel returns a slot only when the
    // channel is present and in range.
    auto file = co_await command->getNVRSnapshot(trimmed(slot->nvrId), int(*match_.channel), useCache, seconds(timeout_));
    co_return file;
  } catch (const std::exception& error) {
    OrderedJson details = deviceData_;
    details["stackTrace"] = error.what();
    log(details, std::string("抓取快照失败: ") + error.what(), "capture.error");
  }
  co_return std::nullopt;
}

// Connects the device and starts its live view; false covers every reason for not getting there.
// An NVR plays the one channel on the right panel, a plain camera is started by its id.
QCoro::Task<bool> SnapshotRun::startLiveForFallback(int channel) {
  auto* deviceLogic = serviceOf<widgets::AppDeviceLogic>();
  if (!deviceLogic) co_return false;
  auto deviceGuard = core::guard(deviceLogic);
  // Only the upper bound is tested: handle() has already turned away negative NVR channels, and a
  // plain camera does not use the index.
  if (match_.entry->isNvr && !(channel < int(match_.entry->nvrList.size()) && match_.entry->nvrList[size_t(channel)]))
    co_return false;
  // The result of connecting is not looked at; whether the live view starts decides.
  co_await deviceLogic->connectDevice(match_.entry->ownDeviceModel());
  // Looked up after the connect, which may take long enough for the page or the device logic to go
  // away. Both are tested before either page call.
  auto* preview = serviceOf<pages::AppVideoPreviewLogic>();
  if (!deviceGuard || !preview) co_return false;
  if (!match_.entry->isNvr) {
    const bool started = co_await preview->startLivePlay(model().id);
    co_return started;
  }
  const bool started = co_await preview->right().playNvrSubChannel(channel, match_.entry, true);
  co_return started;
}

// The second way to a device picture: start the live view, have its cover written anew and use
// that cover file as the snapshot. Each failure is logged under its own "fallback." stage and
// gives an empty result. The live view is left running afterwards.
QCoro::Task<std::optional<std::filesystem::path>> SnapshotRun::captureSnapshotFromLiveFallback() {
  const auto& entry = match_.entry;
  if (!serviceOf<widgets::AppDeviceLogic>() || !serviceOf<pages::AppVideoPreviewLogic>()) {
    log(deviceData_, "直播模块未初始化，跳过直播抓帧兜底。", "fallback.unavailable");
    co_return std::nullopt;
  }
  // Channel 0 stands in for a plain camera without a channel; an NVR without one has been refused
  // before.
  const int channel = int(match_.channel.value_or(0));
  std::optional<QString> cover;
  // The cover file of a plain camera is asked for with index -1, that of an NVR with its channel.
  // Without a cover directory there is no path to watch, so the fallback ends before it starts a
  // live view for nothing.
  if (entry->coverDirLive && !entry->coverDirLive->empty())
    cover = pages::liveCoverFileOf(*entry, entry->isNvr ? channel : -1);
  if (!cover) {
    log(deviceData_, "直播封面目录不可用，跳过直播抓帧兜底。", "fallback.cover_path_missing");
    co_return std::nullopt;
  }
  OrderedJson details = deviceData_;
  details["channel"] = channel;
  details["coverPath"] = cover->toStdString();
  try {
    const bool started = co_await startLiveForFallback(channel);
    log(details, started ? "直播已启动，准备抓取直播帧。" : "直播启动失败，无法执行直播抓帧。", "fallback.live_start");
    if (!started) co_return std::nullopt;
    // The folder has to exist before the refresh is launched, or the cover would have nowhere to
    // be written.
    QDir().mkpath(QFileInfo(*cover).absolutePath());
    // Taken after the live view has started and before the refresh, so that covers left by earlier
    // views are older than this moment and can be told apart.
    const QDateTime start = QDateTime::currentDateTime();
    // Read only now, to get the handle as it stands after the live start. A missing, zero or
    // negative handle stops here, before it reaches the page.
    const auto clientPtr = session_->clientPtr();
    if (!clientPtr || int64_t(*clientPtr) <= 0) {
      OrderedJson invalid = details;
      invalid["clientPtr"] = clientPtr ? OrderedJson(int64_t(*clientPtr)) : OrderedJson();
      log(invalid, "直播播放器句柄无效，无法抓取直播帧。", "fallback.client_ptr_invalid");
      co_return std::nullopt;
    }
    auto* preview = serviceOf<pages::AppVideoPreviewLogic>();
    if (!preview) co_return std::nullopt;
    // Started, not awaited: the skill only watches the file.
    core::launch(preview->covers().updateLiveCover(entry, int64_t(*clientPtr), channel, true), "snapshot cover refresh");
    auto file = co_await SaveSnapshotAiCommandSkill::_waitForLiveCoverFrame(*cover, start, timeout_);
    if (!file) {
      log(details, "直播抓帧超时或未生成封面文件。", "fallback.live_frame_timeout");
      co_return std::nullopt;
    }
    details["coverPath"] = file->string();
    log(details, "直播抓帧成功。", "fallback.live_frame_ok");
    co_return file;
  } catch (const std::exception& error) {
    OrderedJson failed = deviceData_;
    failed["stackTrace"] = error.what();
    log(failed, std::string("直播抓帧兜底失败: ") + error.what(), "fallback.error");
  }
  co_return std::nullopt;
}

// A failed lookup, a missing value and an empty path all become one empty result. Callers
// therefore never join a file name to an empty folder, which would give a path at the root.
std::optional<std::string> SnapshotRun::userSnapshotPath() const {
  auto folder = services::AppStorageDirectoryMapper::ensureDirectory(services::AppStorageDirectoryType::snapshot, userId_);
  if (!folder || !folder.value || folder.value->empty()) return std::nullopt;
  return *folder.value;
}

// Copies instead of moving, so the cached picture or live cover stays where it was. Whatever
// throws in here, from the missing folder to the size query, is logged and answered as
// snapshot_save_failed, which tells the caller that the capture itself had worked.
AiCommandResponse SnapshotRun::copySnapshotToUserDirectory(const std::filesystem::path& file, bool useCache) {
  try {
    const auto folder = userSnapshotPath();
    if (!folder) throw std::runtime_error("snapshot folder unavailable");
    const std::string target = SaveSnapshotAiCommandSkill::_joinPath(
        *folder, SaveSnapshotAiCommandSkill::_buildSnapshotFileName(source_, model().id, match_.channel,
                                                                    QDateTime::currentDateTime()));
    const std::filesystem::path targetPath(target);
    std::filesystem::create_directories(targetPath.parent_path());
    // Without overwrite_existing, a target name already in use would make copy_file fail.
    std::filesystem::copy_file(file, targetPath, std::filesystem::copy_options::overwrite_existing);
    OrderedJson data = deviceData_;
    data["filePath"] = target;
    data["fileName"] = SaveSnapshotAiCommandSkill::_basename(target);
    // Measured on the copy, so the number describes the file the caller is pointed to.
    data["bytes"] = int64_t(std::filesystem::file_size(targetPath));
    // Fixed, since only the device path ends here; a picture won through the live fallback is
    // reported as "device" too.
    data["source"] = "device";
    data["useCache"] = useCache;
    log(data, "快照保存成功", "saved");
    return AiCommandResponse::success(data, request_.requestId, shell::trNoop("快照已保存。"));
  } catch (const std::exception& error) {
    OrderedJson details = deviceData_;
    details["sourcePath"] = file.string();
    details["stackTrace"] = error.what();
    log(details, std::string("保存快照失败: ") + error.what(), "save.error");
  }
  return fail("snapshot_save_failed", shell::trNoop("快照抓取成功，但保存到本地目录失败。"), deviceData_);
}

// With useCache the device is neither connected nor is a live view started: a cached picture is
// copied or the request fails. Otherwise the connection must stand first, then the device is
// asked, then the live fallback is tried.
QCoro::Task<AiCommandResponse> SnapshotRun::deviceSnapshot(bool useCache) {
  std::optional<model::DeviceConnectState> connectResult;
  if (!useCache) {
    auto* provider = serviceOf<model::IDeviceProvider>();
    try {
      // Thrown so that a missing provider is logged and answered in the same way as a connection
      // that failed.
      if (!provider) throw std::runtime_error("device provider unavailable");
      connectResult = co_await provider->connectDevice(match_.entry->ownDeviceModel(), true);
    } catch (const std::exception& error) {
      OrderedJson details = deviceData_;
      details["stackTrace"] = error.what();
      log(details, std::string("连接设备失败: ") + error.what(), "connect.error");
      co_return fail("snapshot_connect_failed", shell::trNoop("连接设备失败，无法抓取快照。"), deviceData_);
    }
    const OrderedJson state = connectionStateData(connectResult);
    log(state, "设备连接结果", "connect");
    // Both views must agree: the provider's result and the state of the session, on which the
    // snapshot command will run. An empty connectResult differs from connected and is refused as
    // well.
    if (connectResult != model::DeviceConnectState::connected ||
        session_->connectState() != device::CameraConnectState::connected)
      co_return fail("snapshot_connect_failed", shell::trNoop("设备未连接成功，无法抓取快照。"), state);
  }
  auto file = co_await captureSnapshotSafely(useCache);
  std::error_code missing;
  // A returned path counts only if the file exists. The error_code overload reports a file system
  // error as "not there" instead of throwing.
  if ((!file || !std::filesystem::exists(*file, missing)) && !useCache) {
    file = co_await captureSnapshotFromLiveFallback();
  }
  if (file && std::filesystem::exists(*file, missing)) co_return copySnapshotToUserDirectory(*file, useCache);
  co_return fail("snapshot_capture_failed",
                 useCache ? shell::trNoop("未找到可用缓存快照。") : shell::trNoop("设备未返回可用快照。"),
                 connectionStateData(std::nullopt));
}

// A single look without waiting: wherever something is not there yet it returns empty, and
// waitForReplaySnapshotTarget asks again. It needs a shown texture on the replay page and a client
// handle for the device that owns it.
std::optional<SnapshotTarget> SnapshotRun::resolveReplaySnapshotTarget() const {
  auto* sync = serviceOf<widgets::DeviceVideoSyncService>();
  auto* deviceLogic = serviceOf<widgets::AppDeviceLogic>();
  if (!sync || !deviceLogic) return std::nullopt;
  const bool local = source_ == SnapshotSource::localReplay;
  // lookupId finds the player cells and owner finds the client handle. They are the same for a
  // cloud replay, but for an NVR channel the cells are kept under the channel's id while the
  // handle belongs to the main device.
  std::string lookupId = model().id;
  std::string owner = model().id;
  std::optional<int> nvrIndex;
  if (local) {
    auto target = match_.entry->isNvr ? channelModel(*match_.entry, match_.channel) : match_.entry->ownDeviceModel();
    if (!target) return std::nullopt;
    const auto info = deviceLogic->getNvrCompatibleInfo(*target);
    lookupId = info.deviceId;
    owner = info.mainId;
    if (info.isNvr) nvrIndex = info.nvrIndex;
  }
  const auto& cells = local ? sync->deviceIdToVideoMapRplay : sync->deviceIdToVideoMapCloudRplay;
  const auto* list = cells.find(lookupId);
  if (!list) return std::nullopt;
  // Ids of zero or less mark cells without a picture. In a list of 0, 0, 57 the third cell is
  // taken: texture 57, and channel 2 unless an NVR index is known.
  const auto shown = std::find_if(list->begin(), list->end(), [](int64_t id) { return id > 0; });
  if (shown == list->end()) return std::nullopt;
  SnapshotTarget target;
  target.textureId = *shown;
  target.channel = nvrIndex.value_or(int(shown - list->begin()));
  target.mode = local ? 1 : 2;
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(owner);
  if (!info) return std::nullopt;
  std::optional<int64_t> handle;
  if (info->device() && info->device()->clientPtr()) handle = int64_t(*info->device()->clientPtr());
  if (!handle && local) {
    // A replay the device-recording page opened on its own client.
    if (auto* page = serviceOf<pages::AppLocalPlayLogic>()) {
      if (const auto* temporary = page->state().deviceTempClientPtr.find(owner)) handle = *temporary;
    }
  }
  // A handle of zero or less counts as none, so the player is never asked with it.
  if (!handle || *handle <= 0) return std::nullopt;
  target.clientPtr = *handle;
  return target;
}

// _prepareReplayForSnapshot: the page plays the recording at the play time; a failure
// is the answer.
QCoro::Task<std::optional<AiCommandResponse>> SnapshotRun::prepareReplayForSnapshot(core::PreciseTime playTime) {
  if (!serviceOf<pages::AppHomeLogic>()) co_return fail("app_not_ready", kMainNotReady, deviceData_);
  const bool cloud = source_ == SnapshotSource::cloudReplay;
  auto target = cloud ? match_.entry->ownDeviceModel() : _resolveLocalReplayTargetDevice(*match_.entry, match_.channel);
  if (!target) co_return fail("channel_not_found", shell::trNoop("未找到指定的 NVR 通道。"), deviceData_);
  AiCommandReplayPage page(cloud ? ReplayPageKind::cloud : ReplayPageKind::local, match_);
  auto opening = page.open();
  const bool opened = co_await std::move(opening);
  if (!opened) co_return fail("app_not_ready", page.notReadyMessage(), deviceData_);
  // A replay request arrives here with the policy that handle() has read; automatic only covers an
  // empty one.
  const auto policy = policy_.value_or(widgets::ReplayTimelineLoadPolicy::automatic);
  auto playing = page.play(std::move(target), playTime, policy);
  const ReplayPageAnswer result = co_await std::move(playing);
  OrderedJson details = deviceData_;
  details["source"] = wireName();
  details["playTime"] = playTimeText(playTime);
  details["timelinePolicy"] = std::string(widgets::replayTimelineLoadPolicyName(policy));
  // Logged for both outcomes before the result is looked at, for example as
  // "save_snapshot.cloud_replay.play_ready".
  log(withEntries(details, result.data), result.message, wireName() + (result.ok ? ".play_ready" : ".play_failed"));
  // Empty means ready here, the reverse of the capture helpers, where an empty result is the
  // failure.
  if (result.ok) co_return std::nullopt;
  OrderedJson data = deviceData_;
  data["source"] = wireName();
  co_return fail(result.code, result.message, withEntries(data, result.data));
}

// Polls every 250 ms up to the request's timeout. The clock is monotonic, so a changed system time
// neither shortens nor stretches the wait.
QCoro::Task<std::optional<SnapshotTarget>> SnapshotRun::waitForReplaySnapshotTarget() {
  auto& clock = core::Clock::instance();
  const auto deadline = clock.monotonic() + seconds(timeout_);
  while (clock.monotonic() < deadline) {
    if (auto target = resolveReplaySnapshotTarget()) co_return target;
    co_await core::sleepFor(kReplayTargetWait.poll);
  }
  // One more look after the deadline, for a frame that turned up during the last sleep.
  co_return resolveReplaySnapshotTarget();
}

// Lets the player write to the final path, so a replay needs no copy step. The path is built and
// its folder created first, because the player is handed the complete file name.
QCoro::Task<std::optional<std::string>> SnapshotRun::captureReplayFrame(const SnapshotTarget& target) {
  const auto folder = userSnapshotPath();
  if (!folder) throw std::runtime_error("snapshot folder unavailable");
  const std::string path = SaveSnapshotAiCommandSkill::_joinPath(
      *folder,
      SaveSnapshotAiCommandSkill::_buildSnapshotFileName(source_, model().id, match_.channel, QDateTime::currentDateTime()));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  auto reply = co_await player_binding::AppPlayerDesktop::instance().snapshot(target.clientPtr, target.mode,
                                                                              target.channel, path, 1.0, true);
  // A refused capture ends at once; the polling below is only for a file the player has promised.
  if (!player_binding::isTrue(reply)) co_return std::nullopt;
  auto& clock = core::Clock::instance();
  // The time starts with the player's answer and does not depend on the request's timeout.
  const auto deadline = clock.monotonic() + kReplayFileWait.limit;
  while (true) {
    // The player writes the file after it answers: only a whole JPEG is the frame.
    if (SaveSnapshotAiCommandSkill::isCompleteJpeg(path)) co_return path;
    if (clock.monotonic() >= deadline) break;
    co_await core::sleepFor(kReplayFileWait.poll);
  }
  co_return std::nullopt;
}

// Without a play time it takes what the replay page is showing and opens no page. With one, the
// recording is first played at that moment, and a failure of that step is the answer.
QCoro::Task<AiCommandResponse> SnapshotRun::replaySnapshot() {
  const bool cloud = source_ == SnapshotSource::cloudReplay;
  const std::string pageName = cloud ? "云回放" : "本地回放";
  const auto playTime = AiCommandMediaReaders::_readPlayTime(request_);
  if (playTime) {
    auto preparing = prepareReplayForSnapshot(*playTime);
    if (auto refused = co_await std::move(preparing)) co_return *refused;
    // The wait that follows accepts the first shown texture at once, even one that was there
    // before this play, so the pause has to come before it.
    co_await core::sleepFor(kReplayPlayPause);
  }
  auto target = co_await waitForReplaySnapshotTarget();
  OrderedJson data = deviceData_;
  data["source"] = wireName();
  if (!target) {
    if (playTime) data["playTime"] = playTimeText(*playTime);
    // Adds the connection states, which help to tell a lost device from a page that shows nothing.
    data = withEntries(data, connectionStateData(std::nullopt));
    log(data, "回放帧不可用，无法抓取快照。", wireName() + ".frame_unavailable");
    co_return fail(wireName() + "_snapshot_frame_unavailable", pageName + "当前没有可抓取的视频帧。", data);
  }
  auto file = co_await captureReplayFrame(*target);
  if (!file) {
    data["clientPtr"] = target->clientPtr;
    data["mode"] = target->mode;
    data["channel"] = target->channel;
    data["textureId"] = target->textureId;
    co_return fail(wireName() + "_snapshot_capture_failed", pageName + "抓帧失败。", data);
  }
  data["filePath"] = *file;
  data["fileName"] = SaveSnapshotAiCommandSkill::_basename(*file);
  data["bytes"] = int64_t(std::filesystem::file_size(*file));
  data["mode"] = target->mode;
  // The channel given to the player; it replaces an entry of the same name from the device data.
  data["channel"] = target->channel;
  data["textureId"] = target->textureId;
  if (playTime) data["playTime"] = playTimeText(*playTime);
  log(data, "回放快照保存成功", wireName() + ".saved");
  co_return AiCommandResponse::success(data, request_.requestId, shell::trNoop("快照已保存。"));
}

struct SourceName {
  const char* text;
  SnapshotSource source;
};
// Compared with text that is already in lower case with underscores, so a row with a capital
// letter or a dash could never match. "Cloud-Replay" arrives as "cloud_replay" and finds its row.
constexpr SourceName kSourceNames[] = {
    {"device", SnapshotSource::device},           {"camera", SnapshotSource::device},
    {"snapshot", SnapshotSource::device},         {"cloud", SnapshotSource::cloudReplay},
    {"cloud_replay", SnapshotSource::cloudReplay}, {"cloud_record", SnapshotSource::cloudReplay},
    {"cloud_playback", SnapshotSource::cloudReplay}, {"local", SnapshotSource::localReplay},
    {"local_replay", SnapshotSource::localReplay}, {"local_record", SnapshotSource::localReplay},
    {"tf", SnapshotSource::localReplay},          {"tf_replay", SnapshotSource::localReplay},
    {"record_playback", SnapshotSource::localReplay},
};

}  // namespace

// The position must equal the enum value. The names go into answers, log stages, file names and
// error codes such as "cloud_replay_snapshot_capture_failed", so changing one changes all of
// these.
std::string_view snapshotSourceWireName(SnapshotSource source) {
  static constexpr std::array<std::string_view, 3> names = {"device", "cloud_replay", "local_replay"};
  return names[size_t(source)];
}

std::string SaveSnapshotAiCommandSkill::description() const {
  return "按设备 ID 或设备名称保存快照；默认抓设备快照，也可抓取云回放或本地回放当前帧。";
}

std::optional<OrderedJson> SaveSnapshotAiCommandSkill::schema() const {
  return objectSchema({
      {"deviceId", "string", "设备 ID，优先级最高"},
      {"deviceName", "string", "设备名称，支持精确和模糊匹配"},
      {"channel", "integer", "NVR 通道号，从 0 开始；NVR 设备必填"},
      {"source", "string", "快照来源：device、cloud_replay 或 local_replay；默认 device"},
      {"playTime", "string", "回放快照可用，要播放并截图的本地时间，例如 2026-07-07 14:30:00"},
      {"timestampMs", "integer", "回放快照可用，要截图时间点的 Unix 毫秒时间戳"},
      {"timestampSeconds", "integer", "回放快照可用，要截图时间点的 Unix 秒时间戳"},
      {"date", "string", "回放快照可用，日期格式 yyyy-MM-dd；需配合 timeOfDay 使用"},
      {"timeOfDay", "string", "回放快照可用，当天时间格式 HH:mm 或 HH:mm:ss"},
      {"timelinePolicy", "string", "回放快照可用，播放前时间轴加载策略：auto、query、refresh 或 cacheOnly；默认 auto"},
      {"queryTimeline", "boolean", "回放快照可用；true 表示播放前查询时间轴，false 表示只使用当前时间轴"},
      {"refreshTimeline", "boolean", "回放快照可用；为 true 时强制重新获取时间轴后再播放"},
      {"useCache", "boolean", "是否只使用本地缓存快照，默认 false"},
      {"timeoutSeconds", "integer", "设备快照命令超时时间，范围 3 到 30 秒"},
  });
}

// The first key that holds a text decides; later keys are not read, even if that text is unknown.
// No key at all means the device, while an unknown word gives an empty result, which the handler
// refuses.
std::optional<SnapshotSource> SaveSnapshotAiCommandSkill::_readSnapshotSource(const AiCommandRequest& request) {
  std::optional<std::string> text;
  for (const char* key : {"source", "snapshotSource", "from"}) {
    if ((text = request.stringValue(key))) break;
  }
  if (!text) return SnapshotSource::device;
  std::string name = *text;
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can have as plain char.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c == '-' ? '_' : char(std::tolower(c));
  });
  for (const auto& row : kSourceNames) {
    if (name == row.text) return row.source;
  }
  return std::nullopt;
}

// Out-of-range values are pulled in rather than refused: 1 becomes 3, 100 becomes 30, and nothing
// given means 8. Clamping happens on 64 bits, so a huge number cannot wrap when it is narrowed to
// int.
int SaveSnapshotAiCommandSkill::_readTimeoutSeconds(const AiCommandRequest& request) {
  auto value = request.intValue("timeoutSeconds");
  if (!value) value = request.intValue("timeout");
  return int(std::clamp<int64_t>(value.value_or(8), 3, 30));
}

// Makes a device id usable inside a file name: letters, digits, dots and dashes stay, and each run
// of other characters becomes one underscore. "AB:/12_c" gives "AB_12_c". Different ids can end up
// alike, as "a:b" and "a/b" do, so the result does not identify a device.
std::string SaveSnapshotAiCommandSkill::_safeFileSegment(std::string_view id) {
  const std::string text = trimmed(id);
  std::string segment;
  for (const char c : text) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    const char out = kept ? c : '_';
    if (out == '_' && !segment.empty() && segment.back() == '_') continue;
    segment.push_back(out);
  }
  // Reached only for an empty or blank id; one made of symbols alone gives "_".
  if (segment.empty()) return "device";
  if (segment.size() > 80) segment.resize(80);
  return segment;
}

// A local replay of device "nvr1", channel 2, at 14:30:00.123 on 2026-07-07 with micros 45 gives
// "snapshot-local_replay-20260707143000123045-nvr1-ch2.jpg". A device snapshot leaves the source
// out, and a request without a channel has no "-ch" part.
std::string SaveSnapshotAiCommandSkill::_buildSnapshotFileName(SnapshotSource source, const std::string& deviceId,
                                                               std::optional<int64_t> channel, const QDateTime& at) {
  std::string name = "snapshot";
  if (source != SnapshotSource::device) name += "-" + std::string(snapshotSourceWireName(source));
  // Comes from a clock reading of its own, not from the given time, so these three digits serve to
  // keep names apart within one millisecond and not as an exact time. Padding keeps the stamp at a
  // fixed length: 7 becomes "007".
  const int64_t micros = core::Clock::instance().preciseNow().time_since_epoch().count() % 1000;
  const std::string stamp =
      at.toString("yyyyMMddHHmmsszzz").toStdString() + QString::number(micros).rightJustified(3, '0').toStdString();
  name += "-" + stamp + "-" + _safeFileSegment(deviceId);
  if (channel) name += "-ch" + std::to_string(*channel);
  return name + ".jpg";
}

// Puts exactly one slash between the parts when the directory ends in one slash or none. An empty
// directory would give a path at the root, so callers must pass a real folder.
std::string SaveSnapshotAiCommandSkill::_joinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// Knows only the forward slash, which is what _joinPath puts before the name.
std::string SaveSnapshotAiCommandSkill::_basename(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes its arguments by value, as they have to survive the suspensions. The slack lets in a new
// cover whose time the file system has rounded down: with a start of 14:30:05.400, a file stamped
// 14:30:05.000 still counts, one stamped 14:30:04.000 does not.
QCoro::Task<std::optional<std::filesystem::path>> SaveSnapshotAiCommandSkill::_waitForLiveCoverFrame(
    QString cover, QDateTime start, int timeoutSeconds) {
  // File times are wall times of the file system, so the start is one too.
  const QDateTime notBefore = start.addMSecs(-kCoverFreshnessSlack.count());
  auto& clock = core::Clock::instance();
  // Clamped again, so the range also holds for a caller that did not get its number from
  // _readTimeoutSeconds.
  const auto deadline = clock.monotonic() + seconds(std::clamp(timeoutSeconds, 3, 30));
  while (true) {
    // The look comes before the deadline test, so a cover written during the last sleep is still
    // found.
    if (freshFile(cover, notBefore)) co_return std::filesystem::path(cover.toStdString());
    if (clock.monotonic() >= deadline) break;
    co_await core::sleepFor(kLiveCoverWait.poll);
  }
  // An older cover is a picture of an earlier live view: never taken as this one.
  co_return std::nullopt;
}

// Tells a finished file from one still being written by its first and last two bytes, the JPEG
// start and end markers; what lies between is not checked. A file that is missing or cannot be
// opened gives false, which the polling caller takes as "not yet".
bool SaveSnapshotAiCommandSkill::isCompleteJpeg(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // Four bytes are the least that hold both markers without overlap.
  if (!file.open(QIODevice::ReadOnly) || file.size() < 4) return false;
  const QByteArray head = file.read(2);
  if (!file.seek(file.size() - 2)) return false;
  const QByteArray tail = file.read(2);
  return head == QByteArray("\xFF\xD8", 2) && tail == QByteArray("\xFF\xD9", 2);
}

QCoro::Task<AiCommandResponse> SaveSnapshotAiCommandSkill::handle(AiCommandContext context, AiCommandRequest request) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user)
    co_return AiCommandResponse::failure("not_logged_in", shell::trNoop("用户未登录，无法保存设备快照。"),
                                         request.requestId);
  const std::string userId = std::to_string(user->id);
  auto* deviceLogic = serviceOf<widgets::AppDeviceLogic>();
  if (!deviceLogic)
    co_return AiCommandResponse::failure("app_not_ready", shell::trNoop("设备模块尚未初始化，请先进入主界面。"),
                                         request.requestId);
  // The raw pointer may be used after the wait only because this guard is tested first.
  auto deviceGuard = core::guard(deviceLogic);
  co_await AiCommandDeviceMatcher::ensureDeviceListReady(*deviceLogic);
  if (!deviceGuard)
    co_return AiCommandResponse::failure("app_not_ready", shell::trNoop("设备模块尚未初始化，请先进入主界面。"),
                                         request.requestId);
  auto found = AiCommandDeviceMatcher::findDevice(*deviceLogic, request);
  if (found.response) co_return *found.response;
  const AiCommandDeviceMatch match = *found.match;
  const OrderedJson deviceData = AiCommandDeviceMatcher::deviceResultData(match);
  // Captures by reference, so it must not be kept beyond this coroutine's frame. Each refusal made
  // through it carries the matched device, so the caller can see which one was meant.
  const auto refuse = [&](const char* code, std::string message) {
    return AiCommandResponse::failure(code, std::move(message), request.requestId, deviceData);
  };
  const auto source = _readSnapshotSource(request);
  if (!source)
    co_return refuse("invalid_snapshot_source",
                     shell::trNoop("快照 source 只支持 device、cloud_replay 或 local_replay。"));
  // _validateTarget
  if (match.entry->isNvr) {
    // Refused before the channel is looked at, because no channel would make a cloud replay of an
    // NVR possible.
    if (*source == SnapshotSource::cloudReplay)
      co_return refuse("cloud_replay_unsupported_device", shell::trNoop("NVR 类型设备暂不支持云回放快照。"));
    if (!match.channel)
      co_return refuse("missing_channel", std::string("NVR 设备") +
                                              (*source == SnapshotSource::localReplay ? "本地回放快照" : "抓取快照") +
                                              "必须指定 channel。");
    // Past this test an NVR request has a channel that is in range and carries an id; the capture
    // and fallback steps count on it.
    if (!channelModel(*match.entry, match.channel))
      co_return refuse("channel_not_found", shell::trNoop("未找到指定的 NVR 通道。"));
  }
  // Stays empty for a device snapshot, whose timelinePolicy is not read and so cannot cause a
  // refusal.
  std::optional<widgets::ReplayTimelineLoadPolicy> policy;
  if (*source != SnapshotSource::device) {
    policy = AiCommandReplayTimelineOptions::fromRequest(request);
    if (!policy)
      co_return refuse("invalid_timeline_policy",
                       shell::trNoop("回放快照 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"));
  }
  // _resolveCameraDevice
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(match.entry->ownDevice().id);
  // The shared pointer keeps the camera session alive for the whole run. Replays need it too,
  // because their failure data reads its connection state.
  Session session = info ? info->device() : nullptr;
  if (!session) co_return refuse("snapshot_unsupported_device", shell::trNoop("目标设备不支持设备快照命令。"));
  // "cache" is an accepted second name and counts only when "useCache" gives no value. Replay
  // snapshots log the flag but do not act on it.
  const bool useCache = request.boolValue("useCache", request.boolValue("cache"));
  const int timeoutSeconds = _readTimeoutSeconds(request);
  SnapshotRun run(context, request, match, session, *source, policy, timeoutSeconds, userId);
  OrderedJson details = deviceData;
  details["source"] = std::string(snapshotSourceWireName(*source));
  details["useCache"] = useCache;
  if (policy) details["timelinePolicy"] = std::string(widgets::replayTimelineLoadPolicyName(*policy));
  details["timeoutSeconds"] = timeoutSeconds;
  run.log(details, "设备匹配成功", "match");
  if (*source != SnapshotSource::device) {
    auto answer = co_await run.replaySnapshot();
    co_return answer;
  }
  auto answer = co_await run.deviceSnapshot(useCache);
  co_return answer;
}

}  // namespace ai_command
