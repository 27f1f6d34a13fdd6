#include "ai_command/skills/device_query_skills.h"

#include <QCoroTask>
#include <algorithm>
#include <set>

#include "ai_command/ai_command_logger.h"
#include "ai_command/skills/ai_command_device_matcher.h"
#include "ai_command/skills/ai_command_live_play_state.h"
#include "ai_command/skills/ai_command_skill_services.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace ai_command {
namespace {

constexpr const char* kNotReady = shell::trNoop("设备模块尚未初始化，请先进入主界面。");

int filledSlots(const model::DeviceDesktop& entry) {
  return int(std::count_if(entry.nvrList.begin(), entry.nvrList.end(), [](const auto& slot) { return bool(slot); }));
}

// The cells showing one target in one play mode, and that mode's control states.
struct ModeCells {
  std::vector<int64_t> ids;
  const video_grid::ControlStates* states = nullptr;
};

OrderedJson audioStateOf(const ModeCells& cells) {
  std::set<int64_t> kept;
  for (const int64_t id : cells.ids) {
    if (id > 0) kept.insert(id);
  }
  std::vector<int64_t> listening;
  std::optional<int> volume;
  for (const int64_t id : kept) {
    const auto* state = cells.states ? cells.states->find(id) : nullptr;
    if (!state || !*state) continue;
    if ((*state)->isListening.value()) listening.push_back(id);
    if (!volume) volume = (*state)->audioVolume.value();
  }
  OrderedJson audio = OrderedJson::object();
  audio["available"] = !kept.empty();
  audio["isListening"] = !listening.empty();
  audio["audioEnabled"] = !listening.empty();
  if (volume) audio["volumePercent"] = *volume;
  if (!kept.empty()) audio["textureIds"] = std::vector<int64_t>(kept.begin(), kept.end());
  if (!listening.empty()) audio["listeningTextureIds"] = listening;
  return audio;
}

OrderedJson unavailableAudioStates() {
  OrderedJson none = OrderedJson::object();
  none["available"] = false;
  none["isListening"] = false;
  OrderedJson states = OrderedJson::object();
  states["live"] = none;
  states["localReplay"] = none;
  states["cloudReplay"] = none;
  return states;
}

// Play and sound facts of the video-sync service; all missing without it.
class PlayFacts {
 public:
  explicit PlayFacts(widgets::DeviceVideoSyncService* sync) : sync_(sync), live_(sync) {}

  const std::vector<int64_t>* liveList(const model::DeviceDesktop& entry) const { return live_.liveList(entry); }
  bool channelPlays(const model::DeviceDesktop& entry, int channel) const { return live_.channelPlays(entry, channel); }
  std::vector<int64_t> playingChannels(const model::DeviceDesktop& entry) const { return live_.playingChannels(entry); }
  bool plays(const AiCommandDeviceMatch& match) const { return live_.plays(match); }

  OrderedJson audioStates(const AiCommandDeviceMatch& match) const {
    if (!sync_) return unavailableAudioStates();
    OrderedJson states = OrderedJson::object();
    OrderedJson live = audioStateOf(liveCells(match));
    if (!match.entry->isNvr) {
      if (auto* preview = registeredService<pages::AppVideoPreviewLogic>()) {
        const model::DeviceModel& device = match.entry->ownDevice();
        if (const auto listening = preview->sound().getLiveAudioState(device)) {
          live["isListening"] = *listening;
          live["audioEnabled"] = *listening;
        }
        live["volumePercent"] = preview->sound().getLiveAudioVolume(device.id);
      }
    }
    states["live"] = std::move(live);
    states["localReplay"] = audioStateOf(replayCells(match));
    states["cloudReplay"] = audioStateOf(cloudCells(match));
    return states;
  }

 private:
  ModeCells liveCells(const AiCommandDeviceMatch& match) const {
    ModeCells cells{{}, &sync_->liveVideoControlStates};
    const auto* list = liveList(*match.entry);
    if (!list) return cells;
    const model::DeviceModel* channelModel = nullptr;
    if (match.entry->isNvr && match.channel && *match.channel >= 0 && *match.channel < model::DeviceDesktop::kNvrSlots) {
      channelModel = match.entry->nvrList[size_t(*match.channel)].get();
    }
    for (const int64_t id : *list) {
      if (id <= 0) continue;
      if (match.entry->isNvr && match.channel) {
        const auto* state = sync_->liveVideoControlStates.find(id);
        if (!state || !*state) continue;
        const bool sameChannel = (*state)->channel.value() == *match.channel;
        const bool sameCid = channelModel && (*state)->cid.value().toStdString() == channelModel->id;
        if (!sameChannel && !sameCid) continue;
      }
      cells.ids.push_back(id);
    }
    return cells;
  }

  ModeCells replayCells(const AiCommandDeviceMatch& match) const {
    ModeCells cells{{}, &sync_->replayVideoControlStates};
    const auto add = [&](const std::string& key) {
      if (const auto* list = sync_->deviceIdToVideoMapRplay.find(key)) cells.ids.insert(cells.ids.end(), list->begin(), list->end());
    };
    const model::DeviceDesktop& entry = *match.entry;
    if (!entry.isNvr) {
      add(entry.ownDevice().id);
    } else if (match.channel) {
      const auto channel = *match.channel;
      if (channel >= 0 && channel < model::DeviceDesktop::kNvrSlots && entry.nvrList[size_t(channel)]) {
        add(entry.nvrList[size_t(channel)]->nvrId);
      }
    } else {
      for (const auto& slot : entry.nvrList) {
        if (slot && !slot->nvrId.empty()) add(slot->nvrId);
      }
    }
    return cells;
  }

  ModeCells cloudCells(const AiCommandDeviceMatch& match) const {
    ModeCells cells{{}, &sync_->cloudReplayVideoControlStates};
    if (match.entry->isNvr) return cells;
    if (const auto* list = sync_->deviceIdToVideoMapCloudRplay.find(match.entry->ownDevice().id)) cells.ids = *list;
    return cells;
  }

  widgets::DeviceVideoSyncService* sync_;
  AiCommandLivePlayState live_;
};

bool anyListening(const OrderedJson& states) {
  for (const auto& [mode, state] : states.items()) {
    if (state.value("isListening", false)) return true;
  }
  return false;
}

OrderedJson statusData(const AiCommandDeviceMatch& match, bool includeChannels) {
  const model::DeviceDesktop& entry = *match.entry;
  const bool nvrChannel = entry.isNvr && match.channel;
  const PlayFacts facts(registeredService<widgets::DeviceVideoSyncService>());
  OrderedJson data = AiCommandDeviceMatcher::deviceResultData(match);
  AiCommandDeviceMatcher::addStatusFields(data, nvrChannel ? *entry.nvrList[size_t(*match.channel)] : entry.ownDevice());
  data["queriedAt"] = queriedAtNow();
  data["source"] = "client_cache";
  data["statusScope"] = nvrChannel ? "nvr_channel" : "device";
  data["isPlaying"] = facts.plays(match);
  data["isCacheDownloadTaskRunning"] = entry.isCacheDownloadTaskRunning();
  const OrderedJson audio = facts.audioStates(match);
  data["audioStates"] = audio;
  data["isListening"] = anyListening(audio);
  data["audioEnabled"] = anyListening(audio);
  if (!entry.isNvr) return data;
  data["playingChannels"] = facts.playingChannels(entry);
  if (match.channel || !includeChannels) return data;
  OrderedJson channels = OrderedJson::array();
  for (int slot = 0; slot < model::DeviceDesktop::kNvrSlots; ++slot) {
    const auto& channelModel = entry.nvrList[size_t(slot)];
    if (!channelModel) continue;
    const AiCommandDeviceMatch channelMatch{match.entry, slot};
    OrderedJson channel = OrderedJson::object();
    channel["channel"] = slot;
    channel["deviceName"] = entry.getName(slot);
    AiCommandDeviceMatcher::addStatusFields(channel, *channelModel);
    channel["isPlaying"] = facts.channelPlays(entry, slot);
    channel["isListening"] = anyListening(facts.audioStates(channelMatch));
    channels.push_back(std::move(channel));
  }
  data["channels"] = std::move(channels);
  return data;
}

OrderedJson deviceObject(const model::DeviceDesktop& entry, size_t index, bool includeChannels, bool includeStatus) {
  OrderedJson device = OrderedJson::object();
  device["index"] = index;
  device["deviceId"] = entry.ownDevice().id;
  device["deviceName"] = entry.getName();
  device["isNvr"] = entry.isNvr;
  if (includeStatus) {
    AiCommandDeviceMatcher::addStatusFields(device, entry.ownDevice());
    device["isCacheDownloadTaskRunning"] = entry.isCacheDownloadTaskRunning();
  }
  if (!entry.isNvr) return device;
  device["channelCount"] = filledSlots(entry);
  if (!includeChannels) return device;
  OrderedJson channels = OrderedJson::array();
  for (int slot = 0; slot < model::DeviceDesktop::kNvrSlots; ++slot) {
    const auto& channelModel = entry.nvrList[size_t(slot)];
    if (!channelModel) continue;
    OrderedJson channel = OrderedJson::object();
    channel["channel"] = slot;
    channel["deviceName"] = entry.getName(slot);
    channel["channelDeviceId"] = channelModel->id;
    if (includeStatus) AiCommandDeviceMatcher::addStatusFields(channel, *channelModel);
    channels.push_back(std::move(channel));
  }
  device["channels"] = std::move(channels);
  return device;
}

}  // namespace

OrderedJson objectSchema(std::initializer_list<AiCommandSchemaProperty> properties) {
  return objectSchema(std::vector<AiCommandSchemaProperty>(properties));
}

OrderedJson objectSchema(const std::vector<AiCommandSchemaProperty>& properties) {
  OrderedJson described = OrderedJson::object();
  for (const auto& property : properties) {
    OrderedJson one = OrderedJson::object();
    one["type"] = property.type;
    one["description"] = property.description;
    described[property.name] = std::move(one);
  }
  OrderedJson schema = OrderedJson::object();
  schema["type"] = "object";
  schema["properties"] = std::move(described);
  return schema;
}

std::string ListDevicesAiCommandSkill::description() const {
  return "读取客户端当前已知设备列表，按客户端设备列表顺序返回设备 ID、名称、类型和基础状态。";
}

std::optional<OrderedJson> ListDevicesAiCommandSkill::schema() const {
  return objectSchema({
      {"includeChannels", "boolean", "NVR 设备是否返回已知通道摘要，默认 true"},
      {"includeStatus", "boolean", "是否返回连接、在线、电量和信号等基础状态，默认 true"},
  });
}

QCoro::Task<AiCommandResponse> ListDevicesAiCommandSkill::handle(AiCommandContext context, AiCommandRequest request) {
  if (!userSignedIn()) {
    co_return AiCommandResponse::failure("not_logged_in", shell::trNoop("用户未登录，无法读取设备列表。"),
                                         request.requestId);
  }
  auto* controller = registeredService<widgets::AppDeviceLogic>();
  if (!controller) co_return AiCommandResponse::failure("app_not_ready", kNotReady, request.requestId);
  co_await AiCommandDeviceMatcher::ensureDeviceListReady(*controller);
  // The controller may have gone while the list loaded.
  controller = registeredService<widgets::AppDeviceLogic>();
  if (!controller) co_return AiCommandResponse::failure("app_not_ready", kNotReady, request.requestId);
  const bool includeChannels = request.boolValue("includeChannels", true);
  const bool includeStatus = request.boolValue("includeStatus", true);
  const auto devices = controller->state().desktopDevices.value();
  OrderedJson data = OrderedJson::object();
  data["queriedAt"] = queriedAtNow();
  data["source"] = "client_cache";
  data["total"] = devices.size();
  OrderedJson listed = OrderedJson::array();
  for (size_t i = 0; i < devices.size(); ++i) listed.push_back(deviceObject(*devices[i], i, includeChannels, includeStatus));
  data["devices"] = std::move(listed);
  context.logger->write(data, "设备列表已读取", request.requestId, "list_devices.result");
  co_return AiCommandResponse::success(std::move(data), request.requestId, shell::trNoop("设备列表已获取。"));
}

std::string GetDeviceStatusAiCommandSkill::description() const {
  return "按设备 ID 或设备名称读取客户端当前已知的设备状态，不主动连接设备。";
}

std::optional<OrderedJson> GetDeviceStatusAiCommandSkill::schema() const {
  return objectSchema({
      {"deviceId", "string", "设备 ID，优先级最高"},
      {"deviceName", "string", "设备名称，支持精确和模糊匹配"},
      {"channel", "integer", "NVR 通道号，从 0 开始；不传时查询主设备状态"},
      {"includeChannels", "boolean", "查询 NVR 主设备时是否返回已知通道状态，默认 true"},
  });
}

QCoro::Task<AiCommandResponse> GetDeviceStatusAiCommandSkill::handle(AiCommandContext context,
                                                                     AiCommandRequest request) {
  if (!userSignedIn()) {
    co_return AiCommandResponse::failure("not_logged_in", shell::trNoop("用户未登录，无法读取设备状态。"),
                                         request.requestId);
  }
  auto* controller = registeredService<widgets::AppDeviceLogic>();
  if (!controller) co_return AiCommandResponse::failure("app_not_ready", kNotReady, request.requestId);
  co_await AiCommandDeviceMatcher::ensureDeviceListReady(*controller);
  controller = registeredService<widgets::AppDeviceLogic>();
  if (!controller) co_return AiCommandResponse::failure("app_not_ready", kNotReady, request.requestId);
  AiCommandDeviceFindResult found = AiCommandDeviceMatcher::findDevice(*controller, request);
  if (found.response) co_return *found.response;
  const AiCommandDeviceMatch& match = *found.match;
  if (match.channel) {
    const int64_t channel = *match.channel;
    const auto& entry = *match.entry;
    const bool valid = entry.isNvr && channel >= 0 && channel < model::DeviceDesktop::kNvrSlots &&
                       entry.nvrList[size_t(channel)];
    if (!valid) {
      co_return AiCommandResponse::failure("channel_not_found",
                                           entry.isNvr
                                               ? shell::trNoop("未找到指定的 NVR 通道。")
                                               : shell::trNoop("普通设备不支持 channel，请去掉 channel 后重试。"),
                                           request.requestId, AiCommandDeviceMatcher::deviceResultData(match));
    }
  }
  OrderedJson data = statusData(match, request.boolValue("includeChannels", true));
  context.logger->write(data, "设备状态已读取", request.requestId, "get_device_status.result");
  co_return AiCommandResponse::success(std::move(data), request.requestId, shell::trNoop("设备状态已获取。"));
}

}  // namespace ai_command
