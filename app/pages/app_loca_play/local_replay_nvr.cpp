// An NVR's four replay slots: the preparation and "pb_start" of a channel's replay,
// the channel limit, the rollback of a start the player refused, the clearing of a
// channel or of the whole NVR, the stop of one channel, and the selection of a device
// for a replay command.
#include <QRandomGenerator>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "device/p2p_device/p2p_command.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_record_entries.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::local_play {
namespace local_replay_nvr_detail {

constexpr int kSlots = 4;
constexpr int kDownloadSlot = 3;
constexpr int kCountedChannelBits = 16;
constexpr std::chrono::seconds kStartReplyWait{5};
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr int kMaxReplyDepth = 8;

// An NVR reply (id 0) that decodes to an object holding "pb_start".
bool isPbStartReply(int cmd, const std::vector<uint8_t>& data) {
  if (cmd != 0 || data.empty() || data.size() > kMaxReplyBytes) return false;
  const auto json = core::json::parseBounded(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                             kMaxReplyDepth);
  return json && json->is_object() && json->contains("pb_start");
}

// "2024,5,3,7,8,9" as its numbers.
nlohmann::ordered_json timeList(const std::string& text) {
  nlohmann::ordered_json numbers = nlohmann::ordered_json::array();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    if (!part.empty() && part.size() < 10 && part.find_first_not_of("0123456789") == std::string::npos)
      numbers.push_back(std::stoll(part));
    start = comma + 1;
  }
  return numbers;
}

QCoro::Task<bool> writeNvr(std::shared_ptr<device::CameraDevice> camera, std::string text) {
  auto writing = camera->p2pCommand().writeCgiNVR(std::move(text));
  co_return co_await std::move(writing);
}

}  // namespace local_replay_nvr_detail

int LocalReplayEngine::_activeNvrReplayChannelCount(const model::DeviceDesktop& desktop) {
  std::set<int> channels;
  for (int slot = 0; slot < local_replay_nvr_detail::kSlots; ++slot) {
    const int channel = desktop.pindexs.getInt8(slot);
    if (channel >= 0) channels.insert(channel);
  }
  for (int bit = 0; bit < local_replay_nvr_detail::kCountedChannelBits; ++bit)
    if (desktop.replayPlayMaskNvr.getBit(bit)) channels.insert(bit);
  return static_cast<int>(channels.size());
}

bool LocalReplayEngine::_isNvrReplayChannelActive(const model::DeviceDesktop& desktop, int channel) {
  if (channel < 0 || channel > 63) return false;
  return desktop.replayPlayMaskNvr.getBit(channel) || desktop.pindexs.findInt8ValueIndexAtFirst(channel) >= 0;
}

void LocalReplayEngine::showSelectionLimit() {
  notify("选择限制",
         shell::trParams("最多只能选择 @count 台设备", {{"count", QString::number(state_.maxSelectedDevices)}}),
         std::chrono::seconds(2));
}

bool LocalReplayEngine::canStartNvrReplay(const model::DeviceModel& device, bool showMessage) {
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(device);
  if (!info.isNvr) return true;
  const auto desktop = info.nvrIndex ? devices_.getDModelById(info.mainId) : nullptr;
  if (!desktop) return false;
  if (_isNvrReplayChannelActive(*desktop, *info.nvrIndex)) return true;
  if (_activeNvrReplayChannelCount(*desktop) < state_.maxSelectedDevices) return true;
  if (showMessage) showSelectionLimit();
  return false;
}

QCoro::Task<std::optional<NvrReplayPrepareResult>> LocalReplayEngine::prepareAndStartNvrReplay(
    std::shared_ptr<device::CameraDevice> camera, widgets::NvrCompatibleInfo info,
    std::shared_ptr<model::DeviceDesktop> desktop, std::optional<std::string> cachedPath,
    std::shared_ptr<model::RecordFileModel> record, int offset, int addDays, int64_t addSeconds, int pdown) {
  auto self = core::guard(this);
  NvrReplayPrepareResult prepared;
  prepared.pdown = pdown;
  if (!record || !desktop || !info.nvrIndex) co_return prepared;
  if (!record->timeLine && !cachedPath) {
    prepared.recordType = 4;
    prepared.pindex = 0;
    co_return prepared;
  }
  const int channel = *info.nvrIndex;
  if (channel < 0 || channel > 63) co_return prepared;
  prepared.wasPlayingBefore = _isNvrReplayChannelActive(*desktop, channel);
  int slot = -1;
  if (pdown == 1) {
    slot = local_replay_nvr_detail::kDownloadSlot;
  } else {
    const int own = desktop->pindexs.findInt8ValueIndexAtFirst(channel);
    if (!cachedPath) {
      slot = own >= 0 ? own : desktop->pindexs.findFirstInt8IndexUnset();
      if (slot < 0) {
        KQLog::debug("nvr 异步播放通道已满");
        showSelectionLimit();
        co_return std::nullopt;
      }
    } else {
      slot = own;
    }
    state_.recordType[info.deviceId] = cachedPath ? LocalRecordSource::nvrCachedCopy : LocalRecordSource::nvrSlot;
  }
  const int key = static_cast<int>(QRandomGenerator::global()->bounded(9999));
  const QDateTime begin = record->timeLine ? record->timeLine->recordStart : core::Clock::instance().now();
  const std::string beginText = begin.toString("yyyy-M-d H:m:s").toStdString();
  const std::string start = calculateDateTime(beginText, 0, 0).value_or("");
  const std::string end = calculateDateTime(beginText, addDays, addSeconds).value_or("");
  const std::string playFrom = calculateDateTime(beginText, 0, offset).value_or("");
  const uint64_t mask = device::nvrChannelMask(channel);
  const int64_t emask = record->emask.value_or(-1);
  bool started = false;
  if (camera) {
    auto sending = startRecordFileNVR(camera, mask, emask, start, end, playFrom, key, slot, pdown);
    started = co_await std::move(sending);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
  }
  if (started && pdown == 0) {
    desktop->replayPlayMaskNvr.setBit(channel);
    if (!cachedPath && slot >= 0) desktop->pindexs.setInt8(slot, channel);
  }
  if (started) state_.currentDownloadFileName[info.deviceId] = record->recordName;
  prepared.result = started;
  prepared.recordType = cachedPath ? 4 : 3;
  prepared.pindex = slot;
  prepared.rdKey = key;
  co_return prepared;
}

QCoro::Task<bool> LocalReplayEngine::startRecordFileNVR(std::shared_ptr<device::CameraDevice> camera,
                                                        uint64_t channelMask, int64_t emask, std::string start,
                                                        std::string end, std::string playFrom, int key, int slot,
                                                        int pdown) {
  auto self = core::guard(this);
  if (!camera) co_return false;
  nlohmann::ordered_json body;
  body["chns"] = channelMask;
  body["emask"] = emask;
  body["stime"] = local_replay_nvr_detail::timeList(start);
  body["etime"] = local_replay_nvr_detail::timeList(end);
  body["ptime"] = local_replay_nvr_detail::timeList(playFrom);
  body["pbkey"] = key;
  body["pdown"] = pdown;
  body["pindex"] = slot;
  body["ver"] = 2;
  nlohmann::ordered_json command;
  command["pb_start"] = std::move(body);
  std::string text = command.dump();
  auto waiting = camera->p2pCommand().sendAndWait(
      [camera, text]() { return local_replay_nvr_detail::writeNvr(camera, text); }, local_replay_nvr_detail::isPbStartReply, local_replay_nvr_detail::kStartReplyWait);
  const device::CommandResult reply = co_await std::move(waiting);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply.isSuccess || !reply.data) co_return false;
  const std::string payload(reply.data->begin(), reply.data->end());
  KQLog::debug("NVR start结果 " + payload);
  const auto json = core::json::parseBounded(payload, local_replay_nvr_detail::kMaxReplyDepth);
  if (!json || !json->is_object() || !json->contains("pb_start")) {
    KQLog::debug("NVR start结果 error: the reply holds no pb_start");
    co_return false;
  }
  const auto& answer = (*json)["pb_start"];
  const auto res = answer.is_object() && answer.contains("res") && answer["res"].is_number_integer()
                       ? std::optional<int64_t>(answer["res"].get<int64_t>())
                       : std::nullopt;
  if (res == -10002) {
    snack(shell::trKey("当前播放通道已被其他用户占用,请稍候再试"));
    co_return false;
  }
  co_return res == 0;
}

QCoro::Task<void> LocalReplayEngine::_rollbackPreparedNvrReplay(std::shared_ptr<device::CameraDevice> camera,
                                                                std::shared_ptr<model::DeviceDesktop> desktop,
                                                                widgets::NvrCompatibleInfo info,
                                                                NvrReplayPrepareResult prepared) {
  auto self = core::guard(this);
  if (prepared.wasPlayingBefore || prepared.pdown == 1 || !info.nvrIndex || !desktop) co_return;
  if (prepared.recordType == 3 && prepared.pindex >= 0 && prepared.pindex < local_replay_nvr_detail::kSlots && camera) {
    if (auto* card = camera->layer<device::CardCommand>()) {
      auto stopping = card->stopDownNVR(prepared.pindex);
      (void)co_await std::move(stopping);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  _clearNvrReplayState(*desktop, info, prepared.pindex);
}

void LocalReplayEngine::_clearNvrReplayState(model::DeviceDesktop& desktop, const widgets::NvrCompatibleInfo& info,
                                             int slot) {
  if (!info.nvrIndex) return;
  const int channel = *info.nvrIndex;
  if (channel >= 0) desktop.replayPlayMaskNvr.clearBit(channel);
  if (slot >= 0 && slot < local_replay_nvr_detail::kSlots) {
    if (desktop.pindexs.getInt8(slot) == channel) desktop.pindexs.setInt8(slot, -1);
  } else if (channel >= 0) {
    const int held = desktop.pindexs.findInt8ValueIndexAtFirst(channel);
    if (held >= 0) desktop.pindexs.setInt8(held, -1);
  }
  state_.recordType.erase(info.deviceId);
  state_.currentDownloadFileName.erase(info.deviceId);
  _playbackCacheFileByDevice.erase(info.deviceId);
  _clearCurrentPlayingFileName(info, false);
}

void LocalReplayEngine::_clearAllNvrReplayState(model::DeviceDesktop& desktop) {
  desktop.replayPlayMaskNvr.clearBitsRange();
  for (int slot = 0; slot < local_replay_nvr_detail::kSlots; ++slot) desktop.pindexs.setInt8(slot, -1);
  for (const auto& channel : desktop.nvrList) {
    if (!channel) continue;
    const std::string& id = channel->nvrId.empty() ? channel->id : channel->nvrId;
    state_.recordType.erase(id);
    state_.currentDownloadFileName.erase(id);
    _playbackCacheFileByDevice.erase(id);
    state_.currentPlayingFileName.erase(id);
  }
}

QCoro::Task<void> LocalReplayEngine::_stopNvrLocalReplay(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  if (!device) co_return;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  const auto desktop = info.nvrIndex ? devices_.getDModelById(info.mainId) : nullptr;
  if (!desktop || !info.nvrIndex) {
    auto stopping = stopRecordPlay(device);
    co_await std::move(stopping);
    co_return;
  }
  const int channel = *info.nvrIndex;
  desktop->replayPlayMaskNvr.clearBit(channel);
  if (desktop->replayPlayMaskNvr.value() == 0) {
    auto stopping = stopRecordPlay(device, -1);
    co_await std::move(stopping);
    co_return;
  }
  const int slot = desktop->pindexs.findInt8ValueIndexAtFirst(channel);
  if (slot >= 0) {
    auto stopping = stopRecordPlay(device, slot);
    co_await std::move(stopping);
    co_return;
  }
  const auto source = state_.recordType.find(info.deviceId);
  if (source != state_.recordType.end() && source->second == LocalRecordSource::nvrCachedCopy) {
    auto stopping = stopRecordFilePlay(device, channel);
    co_await std::move(stopping);
  }
}

bool LocalReplayEngine::_isLocalReplayDeviceSelected(const std::string& deviceId) const {
  for (const auto& selected : state_.selectedDevices.value())
    if (selected && devices_.getNvrCompatibleInfo(*selected).deviceId == deviceId) return true;
  return false;
}

QCoro::Task<std::optional<LocalReplayCommandResult>> LocalReplayEngine::_ensureLocalReplayDeviceSelected(
    std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  if (!device) co_return std::nullopt;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  if (_isLocalReplayDeviceSelected(info.deviceId)) co_return std::nullopt;
  const nlohmann::ordered_json data =
      ports_.deviceData ? ports_.deviceData(*device) : nlohmann::ordered_json::object();
  if (static_cast<int>(state_.selectedDevices.size()) >= state_.maxSelectedDevices) {
    co_return LocalReplayCommandResult::failure(
        "local_replay_selection_limit",
        shell::trParams("本地回放最多同时选择 @count 台设备，请先取消其它设备后重试。",
                        {{"count", QString::number(state_.maxSelectedDevices)}})
            .toStdString(),
        data);
  }
  if (info.isNvr && info.nvrIndex) {
    if (const auto desktop = devices_.getDModelById(info.mainId)) {
      bool otherChannel = false;
      for (const auto& selected : state_.selectedDevices.value()) {
        if (!selected) continue;
        const auto other = devices_.getNvrCompatibleInfo(*selected);
        otherChannel = otherChannel || (other.isNvr && other.mainId == info.mainId && other.deviceId != info.deviceId);
      }
      if (!desktop->ownDevice().isNvrSupportNewPb.value() && otherChannel)
        co_return LocalReplayCommandResult::failure(
            "local_replay_nvr_multi_channel_unsupported",
            shell::trKey("该 NVR 设备不支持多通道本地回放，请先停止其它通道。").toStdString(), data);
    }
    if (!canStartNvrReplay(*device, false))
      co_return LocalReplayCommandResult::failure(
          "local_replay_nvr_channel_limit", shell::trKey("NVR 本地回放通道数已达上限，请先停止其它通道。").toStdString(),
          data);
    auto& locator = core::Locator::global();
    if (locator.isRegistered<model::IDeviceProvider>()) {
      auto waking = locator.find<model::IDeviceProvider>().wakeupNVRChn(device, *info.nvrIndex);
      (void)co_await std::move(waking);
      CORE_GUARD_OR_RETURN(self, std::nullopt);
    }
    auto summary = devices_.updateRecordTypeSearchDateChildNvrSummary(device);
    (void)co_await std::move(summary);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
  }
  state_.selectedDevices.add(device);
  if (ports_.assignDeviceColorIndex) ports_.assignDeviceColorIndex(info.deviceId);
  if (ports_.fetchDeviceRecordingDates) {
    auto fetching = ports_.fetchDeviceRecordingDates(device);
    co_await std::move(fetching);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
  }
  co_return std::nullopt;
}

}  // namespace pages::local_play
