// The agent's play at a moment and stop of a camera's or an NVR channel's recording.
#include <QPointer>
#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "pages/common/replay_play_at.h"
#include "pages/common/replay_listed_device.h"
#include "pages/common/replay_timeline_lookup.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_loca_play_command {

using Json = nlohmann::ordered_json;
using local_play::LocalReplayCommandResult;
using replay_command::Outcome;

LocalReplayCommandResult fromOutcome(Outcome outcome) {
  return LocalReplayCommandResult{outcome.ok, std::move(outcome.code), std::move(outcome.message),
                                  std::move(outcome.data)};
}

std::string notReadyMessage() { return shell::trKey("本地回放模块尚未初始化，请先进入主界面。").toStdString(); }

LocalReplayCommandResult notReady(Json data = Json::object()) {
  return LocalReplayCommandResult::failure("app_not_ready", notReadyMessage(), std::move(data));
}

// What the command answers after a wait when the tab or the device's list entry (the
// camera's, or the channel's NVR) went.
std::optional<Outcome> lostOf(const QPointer<AppLocalPlayLogic>& controller, const std::string& mainId,
                              const std::string& deviceId, const Json& data) {
  if (!controller) return Outcome{false, "app_not_ready", notReadyMessage(), data};
  auto* devices = core::Locator::global().tryFind<widgets::AppDeviceLogic>();
  if (!devices) return Outcome{false, "app_not_ready", notReadyMessage(), data};
  if (!replay_command::isListedDevice(*devices, mainId))
    return Outcome{false, "device_not_found", (shell::trKey("未找到设备 ID: ") + QString::fromStdString(deviceId)).toStdString(),
                   data};
  return std::nullopt;
}

// The record list's load: its failure (the list or a wake did not answer) as an error.
QCoro::Task<std::optional<std::string>> dayLoad(QCoro::Task<bool> loading) {
  const bool loaded = co_await std::move(loading);
  if (loaded) co_return std::nullopt;
  co_return std::string("the record list could not be read");
}

QCoro::Task<Outcome> startOutcome(QCoro::Task<bool> starting, Json data) {
  const bool started = co_await std::move(starting);
  if (started) co_return Outcome{true, "ok", shell::trKey("本地回放已开始播放。").toStdString(), data};
  co_return Outcome{false, "local_replay_start_failed", shell::trKey("本地回放播放器启动失败。").toStdString(), data};
}

replay_command::PlayAtTexts localTexts() {
  replay_command::PlayAtTexts texts;
  texts.codePrefix = "local_replay_";
  texts.timelineNotLoaded =
      shell::trKey("当前本地回放页未加载目标日期时间轴，请允许查询时间轴或切换到目标日期后重试。").toStdString();
  texts.loadTimeout = shell::trKey("本地回放录像加载超时，请稍后重试。").toStdString();
  texts.loadFailed = shell::trKey("本地回放录像加载失败: ").toStdString();
  texts.noRecord = shell::trKey("指定日期没有可播放的本地回放录像。").toStdString();
  texts.timeNotFound = shell::trKey("指定时间点没有可播放的本地回放录像。").toStdString();
  texts.rangeUnavailable =
      shell::trKey("目标时间点所在本地回放片段尚未加载完成，暂时无法从该时间点播放。").toStdString();
  return texts;
}

}  // namespace app_loca_play_command

using namespace app_loca_play_command;

QCoro::Task<LocalReplayCommandResult> AppLocalPlayLogic::playDeviceLocalReplayAt(
    std::shared_ptr<model::DeviceModel> device, QDateTime playTime, widgets::ReplayTimelineLoadPolicy policy) {
  if (!core::Locator::global().isRegistered<widgets::AppDeviceLogic>()) co_return notReady();
  if (!device) co_return notReady();
  auto self = core::guard(this);
  const widgets::NvrCompatibleInfo info = appDeviceLogic.getNvrCompatibleInfo(*device);
  const Json data = local_play::LocalRecordLists::_localReplayDeviceData(info);
  auto selecting = engine_->_ensureLocalReplayDeviceSelected(device);
  const std::optional<LocalReplayCommandResult> refused = co_await std::move(selecting);
  if (auto gone = lostOf(self, info.mainId, info.deviceId, data)) co_return fromOutcome(std::move(*gone));
  if (refused) co_return *refused;

  const std::string id = info.deviceId;
  replay_command::PlayAtPage page;
  page.texts = localTexts();
  page.deviceData = data;
  page.lost = [self, mainId = info.mainId, id, data] { return lostOf(self, mainId, id, data); };
  page.selectedDate = [this] { return state().selectDateTime.value(); };
  page.timeline = [this, id]() -> std::optional<replay_command::Timeline> {
    const auto* entries = state().timelineRecordings.find(id);
    if (!entries) return std::nullopt;
    return *entries;
  };
  page.selectDay = [this](const QDateTime& day) {
    state().selectDateTime.set(day);
    appDeviceLogic.state().selectDateLocalPlay.set(day);
  };
  page.load = [this, device](bool) { return dayLoad(loadDeviceRecordings(device)); };
  page.refreshForces = false;
  page.resolveOffset = [this, device](widgets::RecordFileTimeline entry, int requested) {
    return resolveRecordTimelineClickOffset(device, entry.fileName, requested);
  };
  page.resumePaused = [this, id] { core::launch(switchPauseSingleDevice(id, true), "local replay resume for a command"); };
  page.start = [this, device, data](widgets::RecordFileTimeline entry, int actual, int) {
    Json started = data;
    replay_command::appendData(started, replayTimelineFileData(entry));
    return startOutcome(startRecordPlay(device, entry.fileName, actual), std::move(started));
  };
  auto playing = replay_command::playReplayAt(std::move(page), std::move(playTime), policy);
  Outcome outcome = co_await std::move(playing);
  co_return fromOutcome(std::move(outcome));
}

QCoro::Task<LocalReplayCommandResult> AppLocalPlayLogic::stopDeviceLocalReplay(std::shared_ptr<model::DeviceModel> device,
                                                                              bool unselect) {
  if (!device) co_return notReady();
  auto self = core::guard(this);
  const widgets::NvrCompatibleInfo info = appDeviceLogic.getNvrCompatibleInfo(*device);
  Json data = local_play::LocalRecordLists::_localReplayDeviceData(info);
  const bool wasPlaying = lists_->_isDeviceLocalReplayPlaying(info);
  bool unselected = false;
  std::optional<std::string> error;
  try {
    if (info.isNvr) {
      auto stopping = engine_->_stopNvrLocalReplay(device);
      co_await std::move(stopping);
    } else {
      auto stopping = stopRecordPlay(device);
      co_await std::move(stopping);
    }
  } catch (const std::exception& thrown) {
    error = thrown.what();
  } catch (...) {
    error = "unknown error";
  }
  if (auto gone = lostOf(self, info.mainId, info.deviceId, data)) co_return fromOutcome(std::move(*gone));
  if (!error && unselect) {
    try {
      unselected = _unselectLocalReplayDevice(*device);
    } catch (const std::exception& thrown) {
      error = thrown.what();
    }
  }
  data["wasPlaying"] = wasPlaying;
  if (error)
    co_return LocalReplayCommandResult::failure(
        "local_replay_stop_failed", (shell::trKey("停止本地回放失败: ") + QString::fromStdString(*error)).toStdString(),
        data);
  data["isPlaying"] = false;
  data["unselected"] = unselected;
  const QString message = wasPlaying ? shell::trKey("本地回放已停止。") : shell::trKey("本地回放未在播放。");
  co_return LocalReplayCommandResult::success(data, message.toStdString());
}

bool AppLocalPlayLogic::_unselectLocalReplayDevice(const model::DeviceModel& device) {
  const std::string key = appDeviceLogic.getNvrCompatibleInfo(device).deviceId;
  auto& selected = state().selectedDevices;
  std::vector<std::shared_ptr<model::DeviceModel>> kept = selected.value();
  const size_t before = kept.size();
  std::erase_if(kept, [&](const auto& held) { return held && appDeviceLogic.getNvrCompatibleInfo(*held).deviceId == key; });
  if (kept.size() == before) return false;
  selected.assign(std::move(kept));
  if (state().syncService) state().syncService->removeAutoPausedDevice(widgets::DesktopPlayMode::recordPlayMode, key);
  removeDeviceRecordingDates(device);
  return true;
}

}  // namespace pages
