#include "ai_command/skills/open_live_ai_command_skill.h"

#include <QCoroTask>
#include <QPointer>
#include <algorithm>
#include <limits>

#include "ai_command/ai_command_logger.h"
#include "ai_command/skills/ai_command_device_matcher.h"
#include "ai_command/skills/ai_command_live_play_state.h"
#include "ai_command/skills/ai_command_main_window.h"
#include "ai_command/skills/ai_command_media_readers.h"
#include "ai_command/skills/ai_command_skill_services.h"
#include "ai_command/skills/device_query_skills.h"
#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/the_right_panel.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace ai_command {
namespace {

constexpr const char* kLiveNotReady = shell::trNoop("直播预览模块尚未初始化，请先进入主界面直播页。");
constexpr const char* kLiveStartFailed = shell::trNoop("打开直播失败，设备连接或播放器启动未成功。");
constexpr const char* kLiveCloseFailed = shell::trNoop("关闭直播失败，播放器或设备流停止未成功。");
constexpr const char* kLiveChannelNotFound = shell::trNoop("未找到指定的 NVR 通道。");
constexpr const char* kLive4GRefused =
    shell::trNoop("暂不支持通过外部 AI 指令打开 4G 设备直播预览，请在客户端内手动操作。");

// The channel of an NVR match when it names a filled slot.
std::optional<int> filledChannel(const AiCommandDeviceMatch& match) {
  if (!match.channel) return std::nullopt;
  const int64_t channel = *match.channel;
  const auto& entry = *match.entry;
  if (channel < 0 || channel >= int64_t(entry.nvrList.size()) || !entry.nvrList[size_t(channel)]) return std::nullopt;
  return int(channel);
}

bool hasTextValue(const std::optional<std::string>& value) {
  if (!value) return false;
  return std::any_of(value->begin(), value->end(), [](unsigned char c) { return !std::isspace(c); });
}

bool has4GCapability(const model::DeviceModel& device) {
  return device.isSupportSIMCard.value().value_or(false) || hasTextValue(device.simCardCcid.value()) ||
         hasTextValue(device.simCardVsim.value()) || hasTextValue(device.simCardImei.value());
}

bool is4GLiveTarget(const AiCommandDeviceMatch& match) {
  const auto& entry = *match.entry;
  if (has4GCapability(entry.ownDevice())) return true;
  if (!entry.isNvr || !match.channel) return false;
  const int64_t channel = *match.channel;
  if (channel < 0 || channel >= int64_t(entry.nvrList.size())) return false;
  const auto& slot = entry.nvrList[size_t(channel)];
  return slot && has4GCapability(*slot);
}

OrderedJson liveStateData(const AiCommandDeviceMatch& match) {
  const AiCommandLivePlayState live(registeredService<widgets::DeviceVideoSyncService>());
  OrderedJson data = AiCommandDeviceMatcher::deviceResultData(match);
  data["isPlaying"] = live.plays(match);
  if (match.entry->isNvr) data["playingChannels"] = live.playingChannels(*match.entry);
  return data;
}

// What the skill holds across its waits: the controllers as guards and the matched
// entry, which a rebuilt device list may drop.
class LiveTargets {
 public:
  LiveTargets() : devices_(core::guard(registeredService<widgets::AppDeviceLogic>())),
                  preview_(core::guard(registeredService<pages::AppVideoPreviewLogic>())) {}

  bool ready() const { return devices_ && preview_; }
  widgets::AppDeviceLogic& devices() const { return *devices_; }
  pages::AppVideoPreviewLogic& preview() const { return *preview_; }

  // After a wait: the failure when a controller or the matched entry went meanwhile.
  std::optional<AiCommandResponse> gone(const AiCommandDeviceMatch& match, const std::string& requestId) const {
    if (!ready() || registeredService<widgets::AppDeviceLogic>() != devices_.data() ||
        registeredService<pages::AppVideoPreviewLogic>() != preview_.data()) {
      return AiCommandResponse::failure("app_not_ready", kLiveNotReady, requestId,
                                        AiCommandDeviceMatcher::deviceResultData(match));
    }
    if (AiCommandDeviceMatcher::stillListed(*devices_, *match.entry)) return std::nullopt;
    return AiCommandResponse::failure("device_not_found",
                                      shell::trNoop("未找到设备 ID: ") + match.entry->ownDevice().id, requestId,
                                      AiCommandDeviceMatcher::deviceResultData(match));
  }

 private:
  QPointer<widgets::AppDeviceLogic> devices_;
  QPointer<pages::AppVideoPreviewLogic> preview_;
};

// The device list loaded when empty, then the request's device; "app_not_ready" when
// the list controller went meanwhile.
QCoro::Task<AiCommandDeviceFindResult> findTarget(const LiveTargets& targets, const AiCommandRequest& request) {
  auto loading = AiCommandDeviceMatcher::ensureDeviceListReady(targets.devices());
  co_await std::move(loading);
  if (!targets.ready()) {
    co_return AiCommandDeviceFindResult::failed(
        AiCommandResponse::failure("app_not_ready", kLiveNotReady, request.requestId));
  }
  co_return AiCommandDeviceMatcher::findDevice(targets.devices(), request);
}

// Starts the live view; false when it did not start.
QCoro::Task<bool> startLive(const LiveTargets& targets, AiCommandDeviceMatch match) {
  const auto& entry = match.entry;
  if (!entry->isNvr) {
    auto connecting = targets.devices().connectDevice(entry->ownDeviceModel());
    co_await std::move(connecting);
    if (targets.gone(match, {})) co_return false;
    auto starting = targets.preview().startLivePlay(entry->ownDevice().id);
    co_return co_await std::move(starting);
  }
  const auto channel = filledChannel(match);
  if (!channel) co_return false;
  auto connecting = targets.devices().connectDevice(entry->ownDeviceModel());
  co_await std::move(connecting);
  if (targets.gone(match, {})) co_return false;
  auto playing = targets.preview().right().playNvrSubChannel(*channel, entry, true);
  co_return co_await std::move(playing);
}

// Closes the live view; the outcome, true when closed.
QCoro::Task<bool> closeLive(const LiveTargets& targets, AiCommandDeviceMatch match) {
  const auto& entry = match.entry;
  if (entry->isNvr && !match.channel) {
    auto stopping = targets.preview().nvrPlay().stopNvrLiveStream(entry->ownDevice().id);
    co_return co_await std::move(stopping);
  }
  if (entry->isNvr) {
    auto stopping = targets.preview().right().stopNvrSubChannel(int(*match.channel), entry);
    co_return co_await std::move(stopping);
  }
  auto stopping = targets.preview().stopLivePlay(entry->ownDevice().id);
  co_await std::move(stopping);
  co_return true;
}

QCoro::Task<AiCommandResponse> handleStopLive(AiCommandContext context, AiCommandRequest request) {
  const std::string requestId = request.requestId;
  LiveTargets targets;
  if (!targets.ready() || !registeredService<widgets::DeviceVideoSyncService>()) {
    co_return AiCommandResponse::failure("app_not_ready", kLiveNotReady, requestId);
  }
  auto finding = findTarget(targets, request);
  AiCommandDeviceFindResult found = co_await std::move(finding);
  if (found.response) co_return *found.response;
  const AiCommandDeviceMatch match = *found.match;
  if (match.entry->isNvr && match.channel && !filledChannel(match)) {
    co_return AiCommandResponse::failure("channel_not_found", kLiveChannelNotFound, requestId,
                                         AiCommandDeviceMatcher::deviceResultData(match));
  }
  OrderedJson details = liveStateData(match);
  details["operation"] = "stop";
  context.logger->write(details, "设备匹配成功，准备关闭直播", requestId, "open_live.stop.match");
  if (!details.value("isPlaying", false)) {
    OrderedJson data = details;
    data["wasPlaying"] = false;
    co_return AiCommandResponse::success(std::move(data), requestId, shell::trNoop("直播未在播放。"));
  }
  bool closed = false;
  std::optional<std::string> error;
  try {
    auto closing = closeLive(targets, match);
    closed = co_await std::move(closing);
  } catch (const std::exception& thrown) {
    error = thrown.what();
  }
  if (error) {
    const std::string message = shell::trNoop("关闭直播异常: ") + *error;
    OrderedJson logged = details;
    logged["stackTrace"] = *error;
    context.logger->write(logged, message, requestId, "open_live.stop.error");
    co_return AiCommandResponse::failure("live_close_failed", message, requestId, details);
  }
  if (auto gone = targets.gone(match, requestId)) co_return *gone;
  if (!closed) co_return AiCommandResponse::failure("live_close_failed", kLiveCloseFailed, requestId, details);
  OrderedJson data = liveStateData(match);
  data["operation"] = "stop";
  data["wasPlaying"] = true;
  co_return AiCommandResponse::success(std::move(data), requestId, shell::trNoop("直播已关闭。"));
}

}  // namespace

std::string OpenLiveAiCommandSkill::description() const {
  return "按设备 ID 或设备名称控制直播预览；operation 为 play 时打开直播，为 stop 时关闭直播；play 不支持 4G/SIM 设备。";
}

std::optional<OrderedJson> OpenLiveAiCommandSkill::schema() const {
  return objectSchema({
      {"deviceId", "string", "设备 ID，优先级最高"},
      {"deviceName", "string", "设备名称，支持精确和模糊匹配"},
      {"operation", "string", "控制动作：play 或 stop；默认 play"},
      {"channel", "integer", "NVR 通道号，从 0 开始；stop 且不传时关闭 NVR 全部通道"},
      {"audioEnabled", "boolean", "播放成功后是否打开声音监听"},
      {"mute", "boolean", "播放成功后是否静音；与 audioEnabled 语义相反"},
      {"volumePercent", "integer", "播放声音音量，范围 0-150"},
      {"focusWindow", "boolean", "播放成功后是否聚焦窗口"},
  });
}

QCoro::Task<AiCommandResponse> OpenLiveAiCommandSkill::handle(AiCommandContext context, AiCommandRequest request) {
  const std::string requestId = request.requestId;
  if (!userSignedIn())
    co_return AiCommandResponse::failure("not_logged_in", shell::trNoop("用户未登录，无法控制设备直播。"), requestId);
  const auto operation = AiCommandMediaReaders::_readOperation(request);
  if (!operation) {
    co_return AiCommandResponse::failure("invalid_operation", shell::trNoop("直播预览 operation 只支持 play 或 stop。"),
                                         requestId);
  }
  if (*operation == AiCommandMediaOperation::stop) {
    auto stopping = handleStopLive(context, std::move(request));
    co_return co_await std::move(stopping);
  }
  const AiCommandAudioOptions audio = AiCommandAudioOptions::fromRequest(request);
  LiveTargets targets;
  if (!targets.ready()) co_return AiCommandResponse::failure("app_not_ready", kLiveNotReady, requestId);
  auto finding = findTarget(targets, request);
  AiCommandDeviceFindResult found = co_await std::move(finding);
  if (found.response) co_return *found.response;
  const AiCommandDeviceMatch match = *found.match;
  const OrderedJson deviceData = AiCommandDeviceMatcher::deviceResultData(match);

  OrderedJson details = deviceData;
  details["operation"] = "play";
  details.update(audio.toLogData());
  context.logger->write(details, "设备匹配成功", requestId, "open_live.match");

  if (is4GLiveTarget(match)) {
    OrderedJson refused = deviceData;
    refused["operation"] = "play";
    refused["code"] = "live_4g_not_supported";
    context.logger->write(refused, kLive4GRefused, requestId, "open_live.unsupported");
    OrderedJson data = deviceData;
    data["unsupportedReason"] = "4g_live_preview";
    co_return AiCommandResponse::failure("live_4g_not_supported", kLive4GRefused, requestId, std::move(data));
  }

  auto starting = startLive(targets, match);
  const bool started = co_await std::move(starting);
  if (auto gone = targets.gone(match, requestId)) co_return *gone;
  if (!started) co_return AiCommandResponse::failure("stream_start_failed", kLiveStartFailed, requestId, deviceData);

  OrderedJson data = deviceData;
  data["operation"] = "play";
  if (audio.isGiven()) {
    const std::optional<int> channel = match.channel ? clampedToInt(match.channel) : std::nullopt;
    auto applying = targets.preview().applyLivePlayAudioForAi(match.entry, channel, audio.enabled,
                                                             clampedToInt(audio.volumePercent));
    const OrderedJson applied = co_await std::move(applying);
    if (auto gone = targets.gone(match, requestId)) co_return *gone;
    data["audio"] = applied;
    if (!(applied.contains("ok") && applied["ok"].is_boolean() && applied["ok"].get<bool>())) {
      const auto text = [&](const char* key, const char* fallback) {
        return applied.contains(key) && applied[key].is_string() ? applied[key].get<std::string>()
                                                                  : std::string(fallback);
      };
      const std::string code = text("code", "live_audio_failed");
      const std::string message = text("message", shell::trNoop("直播声音设置失败。"));
      co_return AiCommandResponse::failure(code, message, requestId, std::move(data));
    }
  }
  if (request.boolValue("focusWindow", true)) {
    auto focusing = _focusWindow();
    co_await std::move(focusing);
  }
  co_return AiCommandResponse::success(
      std::move(data), requestId,
      audio.isGiven() ? shell::trNoop("直播已打开，声音设置已应用。") : shell::trNoop("直播已打开。"));
}

}  // namespace ai_command
