// The agent's play at a moment and stop of a device's cloud replay.
#include <QPointer>
#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/common/replay_play_at.h"
#include "pages/common/replay_listed_device.h"
#include "pages/common/replay_timeline_lookup.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_cloud_play_command {

using Json = nlohmann::ordered_json;
using cloud_play::CloudReplayCommandResult;
using replay_command::Outcome;

Json deviceBlock(const model::DeviceModel& device) {
  return Json{{"deviceId", device.id}, {"deviceName", device.name.value()}};
}

bool isNvr(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

CloudReplayCommandResult fromOutcome(Outcome outcome) {
  return CloudReplayCommandResult{outcome.ok, std::move(outcome.code), std::move(outcome.message),
                                  std::move(outcome.data)};
}

std::string notReadyMessage() { return shell::trKey("云回放模块尚未初始化，请先进入主界面。").toStdString(); }

CloudReplayCommandResult notReady(Json data = Json::object()) {
  return CloudReplayCommandResult::failure("app_not_ready", notReadyMessage(), std::move(data));
}

CloudReplayCommandResult unsupported(const model::DeviceModel& device) {
  return CloudReplayCommandResult::failure("cloud_replay_unsupported_device",
                                           shell::trKey("NVR 类型设备暂不支持云回放播放器。").toStdString(),
                                           deviceBlock(device));
}

// What the command answers after a wait when the tab or the device's list entry went.
std::optional<Outcome> lostOf(const QPointer<AppCloudPlayLogic>& controller, const std::string& deviceId,
                              const Json& data) {
  if (!controller) return Outcome{false, "app_not_ready", notReadyMessage(), data};
  auto* devices = core::Locator::global().tryFind<widgets::AppDeviceLogic>();
  if (!devices) return Outcome{false, "app_not_ready", notReadyMessage(), data};
  if (!replay_command::isListedDevice(*devices, deviceId))
    return Outcome{false, "device_not_found", (shell::trKey("未找到设备 ID: ") + QString::fromStdString(deviceId)).toStdString(),
                   data};
  return std::nullopt;
}

QCoro::Task<Outcome> startOutcome(QCoro::Task<CloudReplayCommandResult> starting) {
  CloudReplayCommandResult result = co_await std::move(starting);
  co_return Outcome{result.ok, result.code, result.message, result.data};
}

QCoro::Task<std::optional<std::string>> dayLoad(QCoro::Task<void> loading) {
  co_await std::move(loading);
  co_return std::nullopt;
}

replay_command::PlayAtTexts cloudTexts() {
  replay_command::PlayAtTexts texts;
  texts.codePrefix = "cloud_replay_";
  texts.timelineNotLoaded =
      shell::trKey("当前云回放页未加载目标日期时间轴，请允许查询时间轴或切换到目标日期后重试。").toStdString();
  texts.loadTimeout = shell::trKey("云回放录像加载超时，请稍后重试。").toStdString();
  texts.loadFailed = shell::trKey("云回放录像加载失败: ").toStdString();
  texts.noRecord = shell::trKey("指定日期没有可播放的云回放录像。").toStdString();
  texts.timeNotFound = shell::trKey("指定时间点没有可播放的云回放录像。").toStdString();
  texts.rangeUnavailable =
      shell::trKey("目标时间点所在云回放片段尚未加载完成，暂时无法从该时间点播放。").toStdString();
  return texts;
}

}  // namespace app_cloud_play_command

using namespace app_cloud_play_command;

QCoro::Task<CloudReplayCommandResult> AppCloudPlayLogic::playDeviceCloudReplayAt(
    std::shared_ptr<model::DeviceModel> device, QDateTime playTime, widgets::ReplayTimelineLoadPolicy policy) {
  if (!core::Locator::global().isRegistered<widgets::AppDeviceLogic>()) co_return notReady();
  if (!device) co_return notReady();
  if (isNvr(*device)) co_return unsupported(*device);
  if (auto refused = _ensureCloudReplayDeviceSelected(device)) co_return *refused;

  const std::string id = device->id;
  const Json data = deviceBlock(*device);
  const QPointer<AppCloudPlayLogic> controller(this);
  replay_command::PlayAtPage page;
  page.texts = cloudTexts();
  page.deviceData = data;
  page.lost = [controller, id, data] { return lostOf(controller, id, data); };
  page.selectedDate = [this]() -> std::optional<QDateTime> { return state().selectDate.value(); };
  page.timeline = [this, id]() -> std::optional<replay_command::Timeline> {
    const auto* entries = state().timelineRecordings.find(id);
    if (!entries) return std::nullopt;
    return *entries;
  };
  page.selectDay = [this](const QDateTime& day) { state().selectDate.set(day); };
  page.load = [this, device](bool forced) {
    return dayLoad(updateSingleDeviceCloudRecordings(device, state().selectDate.value().date(), forced));
  };
  page.refreshForces = true;
  page.resolveOffset = [this, device](widgets::RecordFileTimeline entry, int requested) {
    return resolveCloudTimelineClickOffset(device, std::move(entry), requested);
  };
  page.resumePaused = [this, id] { core::launch(switchPauseSingleDevice(id, true), "cloud replay resume for a command"); };
  page.start = [this, device](widgets::RecordFileTimeline entry, int actual, int requested) {
    return startOutcome(startCloudRecordPlayWithResult(device, std::move(entry), actual, requested));
  };
  auto playing = replay_command::playReplayAt(std::move(page), std::move(playTime), policy);
  Outcome outcome = co_await std::move(playing);
  co_return fromOutcome(std::move(outcome));
}

QCoro::Task<CloudReplayCommandResult> AppCloudPlayLogic::stopDeviceCloudReplay(std::shared_ptr<model::DeviceModel> device,
                                                                              bool unselect) {
  if (!device) co_return notReady();
  if (isNvr(*device)) co_return unsupported(*device);
  auto self = core::guard(this);
  const std::string id = device->id;
  Json data = deviceBlock(*device);
  const bool wasPlaying = _isDeviceCloudReplayPlaying(id);
  bool unselected = false;
  std::optional<std::string> error;
  try {
    auto stopping = stopPlayCloudRecord(device);
    co_await std::move(stopping);
  } catch (const std::exception& thrown) {
    error = thrown.what();
  } catch (...) {
    error = "unknown error";
  }
  if (auto gone = lostOf(self, id, data)) co_return fromOutcome(std::move(*gone));
  if (!error && unselect) {
    try {
      unselected = _unselectCloudReplayDevice(*device);
    } catch (const std::exception& thrown) {
      error = thrown.what();
    }
  }
  if (error) {
    data["wasPlaying"] = wasPlaying;
    co_return CloudReplayCommandResult::failure(
        "cloud_replay_stop_failed", (shell::trKey("停止云回放失败: ") + QString::fromStdString(*error)).toStdString(),
        data);
  }
  data["wasPlaying"] = wasPlaying;
  data["isPlaying"] = false;
  data["unselected"] = unselected;
  const QString message = wasPlaying ? shell::trKey("云回放已停止。") : shell::trKey("云回放未在播放。");
  co_return CloudReplayCommandResult::success(message.toStdString(), data);
}

bool AppCloudPlayLogic::_unselectCloudReplayDevice(const model::DeviceModel& device) {
  const std::string id = device.id;
  auto& selected = state().selectedDevices;
  const size_t before = selected.size();
  std::vector<std::shared_ptr<model::DeviceModel>> kept = selected.value();
  std::erase_if(kept, [&](const auto& held) { return held && held->id == id; });
  if (kept.size() == before) return false;
  selected.assign(std::move(kept));
  sync().removeAutoPausedDevice(widgets::DesktopPlayMode::cloudPlayMode, id);
  removeDeviceRecordingDates(device);
  return true;
}

std::optional<widgets::RecordFileTimeline> AppCloudPlayLogic::_findCloudReplayTimelineFileAt(
    const std::vector<widgets::RecordFileTimeline>& entries, int secondOfDay) {
  return findReplayTimelineFileAt(entries, secondOfDay);
}

nlohmann::ordered_json AppCloudPlayLogic::_cloudReplayTimelineRanges(
    const std::vector<widgets::RecordFileTimeline>& entries) {
  return replayTimelineRanges(entries);
}

bool AppCloudPlayLogic::_isSameReplayDate(const QDateTime& a, const QDateTime& b) { return isSameReplayDate(a, b); }

}  // namespace pages
