/*
 * Runs play and stop requests for cloud and device recordings through one shared coroutine,
 * handleReplay, which takes the differences between the two skills from a constant rule table and
 * a page kind. A request passes sign-in, argument reading, device lookup and target validation
 * before a page is opened, so a refused request does not switch the window. The opened page then
 * plays or stops, asked-for sound follows a successful play, and focusing the window comes last.
 * Services are tested again after a suspension, as they may go away meanwhile.
 */
#include "ai_command/skills/play_replay_ai_command_skills.h"

#include <QCoroTask>
#include <QPointer>

#include "ai_command/ai_command_logger.h"
#include "ai_command/skills/ai_command_device_matcher.h"
#include "ai_command/skills/ai_command_main_window.h"
#include "ai_command/skills/ai_command_media_readers.h"
#include "ai_command/skills/ai_command_replay_pages.h"
#include "ai_command/skills/ai_command_skill_services.h"
#include "ai_command/skills/device_query_skills.h"
#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/home/app_home_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"

namespace ai_command {
namespace {

constexpr const char* kChannelNotFound = shell::trNoop("未找到指定的 NVR 通道。");

struct Refusal {
  const char* code;
  const char* message;
};

// What one skill says where the two differ, and how it checks its target.
struct ReplaySkillRules {
  // Doubles as the prefix of the log stages: "play_cloud_replay" gives "play_cloud_replay.match"
  // and then "play_cloud_replay.started", ".stopped" or ".failed".
  const char* action;
  const char* notLoggedIn;
  const char* invalidOperation;
  const char* invalidPolicy;
  const char* missingPlayTime;
  // Goes to the log only and never into an answer, so it is not marked for translation like its
  // neighbours.
  const char* matchMessage;
  // Replaces the page's own message when a play succeeded and the request also asked for sound.
  const char* playedWithAudio;
  // An empty result accepts the target. It runs before resolveTargetDevice and dereferences
  // match.entry, so it needs a completed match.
  std::optional<Refusal> (*validateTarget)(const AiCommandDeviceMatch& match);
  // The model handed to the page; null: the channel names nothing.
  std::shared_ptr<model::DeviceModel> (*resolveTargetDevice)(const AiCommandDeviceMatch& match);
};

// The NVR test comes first, so an NVR with a channel hears about its device type and not about the
// channel. For a plain device the presence of channel is tested, not its value: channel 0 is
// refused as well.
std::optional<Refusal> validateCloudTarget(const AiCommandDeviceMatch& match) {
  if (match.entry->isNvr)
    return Refusal{"cloud_replay_unsupported_device", shell::trNoop("NVR 类型设备暂不支持云回放播放器。")};
  if (match.channel)
    return Refusal{"cloud_replay_channel_unsupported",
                   shell::trNoop("云回放不支持 channel 参数，请直接指定普通设备。")};
  return std::nullopt;
}

std::shared_ptr<model::DeviceModel> resolveCloudTargetDevice(const AiCommandDeviceMatch& match) { return match.entry->ownDeviceModel(); }

// A plain camera passes whatever its channel says. An NVR needs a channel that is given and that
// resolves to a model; the two cases have separate codes so the caller knows whether to add the
// channel or to change it.
std::optional<Refusal> validateLocalTarget(const AiCommandDeviceMatch& match) {
  if (!match.entry->isNvr) return std::nullopt;
  if (!match.channel) return Refusal{"missing_channel", shell::trNoop("NVR 设备本地回放必须指定 channel。")};
  if (!_resolveLocalReplayTargetDevice(*match.entry, match.channel)) return Refusal{"channel_not_found", kChannelNotFound};
  return std::nullopt;
}

std::shared_ptr<model::DeviceModel> resolveLocalTargetDevice(const AiCommandDeviceMatch& match) {
  return _resolveLocalReplayTargetDevice(*match.entry, match.channel);
}

// Filled by position, so the entries must keep the field order of ReplaySkillRules. Two swapped
// messages would still compile and only show up as a wrong answer.
constexpr ReplaySkillRules kCloudRules{
    "play_cloud_replay",
    shell::trNoop("用户未登录，无法播放云回放。"),
    shell::trNoop("云回放 operation 只支持 play 或 stop。"),
    shell::trNoop("云回放 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"),
    shell::trNoop("播放云回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。"),
    "设备匹配成功，准备控制云回放",
    shell::trNoop("云回放已开始播放，声音设置已应用。"),
    validateCloudTarget,
    resolveCloudTargetDevice,
};

constexpr ReplaySkillRules kLocalRules{
    "play_local_replay",
    shell::trNoop("用户未登录，无法播放本地回放。"),
    shell::trNoop("本地回放 operation 只支持 play 或 stop。"),
    shell::trNoop("本地回放 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"),
    shell::trNoop("播放本地回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。"),
    "设备匹配成功，准备控制本地回放",
    shell::trNoop("本地回放已开始播放，声音设置已应用。"),
    validateLocalTarget,
    resolveLocalTargetDevice,
};

// What one request reads before it looks for its device.
struct ReplayAsk {
  // A stop fills only unselect; audio, policy and playTime then keep their defaults and must not
  // be read as if the caller had sent them.
  AiCommandMediaOperation operation = AiCommandMediaOperation::play;
  bool unselect = true;
  AiCommandAudioOptions audio;
  widgets::ReplayTimelineLoadPolicy policy = widgets::ReplayTimelineLoadPolicy::automatic;
  core::PreciseTime playTime;

  bool plays() const { return operation == AiCommandMediaOperation::play; }
};

// The coroutine keeps rules by reference across its suspensions, which needs a table that outlives
// it, as the two namespace constants do. Context and request are taken by value so that its frame
// owns them.
QCoro::Task<AiCommandResponse> handleReplay(ReplayPageKind kind, const ReplaySkillRules& rules,
                                            AiCommandContext context, AiCommandRequest request) {
  const std::string requestId = request.requestId;
  const std::string action = rules.action;
  if (!userSignedIn()) co_return AiCommandResponse::failure("not_logged_in", rules.notLoggedIn, requestId);
  const auto operation = AiCommandMediaReaders::_readOperation(request);
  if (!operation) co_return AiCommandResponse::failure("invalid_operation", rules.invalidOperation, requestId);
  ReplayAsk ask;
  ask.operation = *operation;
  // A stop reads neither policy nor time, so a bad timelinePolicy cannot keep a recording from
  // being stopped.
  if (!ask.plays()) {
    ask.unselect = AiCommandMediaReaders::_readStopUnselect(request);
  } else {
    ask.audio = AiCommandAudioOptions::fromRequest(request);
    const auto policy = AiCommandReplayTimelineOptions::fromRequest(request);
    if (!policy) co_return AiCommandResponse::failure("invalid_timeline_policy", rules.invalidPolicy, requestId);
    ask.policy = *policy;
    // Read after the policy: a request wrong in both is answered with invalid_timeline_policy.
    const auto playTime = AiCommandMediaReaders::_readPlayTime(request);
    if (!playTime) co_return AiCommandResponse::failure("missing_play_time", rules.missingPlayTime, requestId);
    ask.playTime = *playTime;
  }

  // Guarded because the list may take a while to load and the device logic can be destroyed during
  // that wait; the test after the co_await relies on the guard.
  auto devices = core::guard(registeredService<widgets::AppDeviceLogic>());
  if (!devices || !registeredService<pages::AppHomeLogic>())
    co_return AiCommandResponse::failure("app_not_ready", kMainNotReady, requestId);
  auto loading = AiCommandDeviceMatcher::ensureDeviceListReady(*devices);
  co_await std::move(loading);
  if (!devices) co_return AiCommandResponse::failure("app_not_ready", kMainNotReady, requestId);
  const AiCommandDeviceFindResult found = AiCommandDeviceMatcher::findDevice(*devices, request);
  // The lookup yields either a finished answer or a match; match may be read only once response is
  // known to be empty.
  if (found.response) co_return *found.response;
  const AiCommandDeviceMatch match = *found.match;
  const OrderedJson deviceData = AiCommandDeviceMatcher::deviceResultData(match);
  if (const auto refusal = rules.validateTarget(match))
    co_return AiCommandResponse::failure(refusal->code, refusal->message, requestId, deviceData);
  // Tested for null even after validation, so that neither play nor stop of the page is handed an
  // empty model.
  const auto target = rules.resolveTargetDevice(match);
  if (!target) co_return AiCommandResponse::failure("channel_not_found", kChannelNotFound, requestId, deviceData);

  const std::string operationName(mediaOperationName(ask.operation));
  OrderedJson details = deviceData;
  details["operation"] = operationName;
  if (!ask.plays()) {
    details["unselect"] = ask.unselect;
  } else {
    details["timelinePolicy"] = std::string(widgets::replayTimelineLoadPolicyName(ask.policy));
    details["playTime"] = playTimeText(ask.playTime);
    details.update(ask.audio.toLogData());
  }
  // Written before the page is opened. If opening fails, nothing more is logged, and ".match"
  // stays the last stage of the request.
  context.logger->write(details, rules.matchMessage, requestId, action + ".match");

  AiCommandReplayPage page(kind, match);
  auto opening = page.open();
  const bool opened = co_await std::move(opening);
  if (!opened) co_return AiCommandResponse::failure("app_not_ready", page.notReadyMessage(), requestId, deviceData);

  ReplayPageAnswer result;
  if (ask.plays()) {
    auto playing = page.play(target, ask.playTime, ask.policy);
    result = co_await std::move(playing);
  } else {
    auto stopping = page.stop(target, ask.unselect);
    result = co_await std::move(stopping);
  }
  OrderedJson data = deviceData;
  data["operation"] = operationName;
  data = withEntries(std::move(data), result.data);
  // Sound is set only on a recording that has started. Without any audio option the step is
  // skipped and the page's message stands.
  if (result.ok && ask.plays() && ask.audio.isGiven()) {
    auto applying = page.applyAudio(target, ask.audio.enabled, clampedToInt(ask.audio.volumePercent));
    const ReplayPageAnswer applied = co_await std::move(applying);
    data["audio"] = applied.data;
    // The recording already plays and is not stopped here. The answer is a failure all the same,
    // and its data carries both the play result and the audio result; ".started" is not logged in
    // this case.
    if (!applied.ok) {
      context.logger->write(details, applied.message, requestId, action + ".audio_failed");
      co_return AiCommandResponse::failure(applied.code, applied.message, requestId, std::move(data));
    }
  }
  const char* outcome = !result.ok ? ".failed" : ask.plays() ? ".started" : ".stopped";
  context.logger->write(data, result.message, requestId, action + outcome);
  if (!result.ok) co_return AiCommandResponse::failure(result.code, result.message, requestId, std::move(data));
  // The default follows the operation: a play focuses the window unless told otherwise, a stop
  // does so only when focusWindow is true.
  if (request.boolValue("focusWindow", ask.plays())) {
    auto focusing = _focusWindow();
    co_await std::move(focusing);
  }
  const std::string message = ask.plays() && ask.audio.isGiven() ? std::string(rules.playedWithAudio) : result.message;
  co_return AiCommandResponse::success(std::move(data), requestId, message);
}

// The properties both skills take; the device-recording skill has "channel" third.
std::vector<AiCommandSchemaProperty> replaySchemaProperties(bool withChannel) {
  std::vector<AiCommandSchemaProperty> properties = {
      {"deviceId", "string", "设备 ID，优先级最高"},
      {"deviceName", "string", "设备名称，支持精确和模糊匹配"},
      {"operation", "string", "控制动作：play 或 stop；默认 play"},
      {"unselect", "boolean", "停止时是否同步取消页面勾选，默认 true"},
      {"audioEnabled", "boolean", "播放成功后是否打开声音监听"},
      {"mute", "boolean", "播放成功后是否静音；与 audioEnabled 语义相反"},
      {"volumePercent", "integer", "播放声音音量，范围 0-150"},
      {"playTime", "string", "要播放的本地时间，例如 2026-07-07 14:30:00"},
      {"timestampMs", "integer", "要播放时间点的 Unix 毫秒时间戳"},
      {"timestampSeconds", "integer", "要播放时间点的 Unix 秒时间戳"},
      {"date", "string", "日期，格式 yyyy-MM-dd；需配合 timeOfDay 使用"},
      {"timeOfDay", "string", "当天时间，格式 HH:mm 或 HH:mm:ss"},
      {"timelinePolicy", "string", "播放前时间轴加载策略：auto、query、refresh 或 cacheOnly；默认 auto"},
      {"queryTimeline", "boolean", "兼容布尔参数；true 表示播放前查询时间轴，false 表示只使用当前时间轴"},
      {"refreshTimeline", "boolean", "为 true 时强制重新获取时间轴后再播放"},
      {"focusWindow", "boolean", "执行成功后是否聚焦窗口，默认 true"},
  };
  // The offset 2 counts on deviceId and deviceName being the first two entries of the list above.
  if (withChannel) properties.insert(properties.begin() + 2, {"channel", "integer", "NVR 通道号，从 0 开始；NVR 设备必填"});
  return properties;
}

}  // namespace

std::string PlayCloudReplayAiCommandSkill::description() const {
  return "按设备 ID 或设备名称控制云回放；operation 为 play 时播放指定时间点，为 stop 时停止播放。";
}

std::optional<OrderedJson> PlayCloudReplayAiCommandSkill::schema() const {
  return objectSchema(replaySchemaProperties(false));
}

QCoro::Task<AiCommandResponse> PlayCloudReplayAiCommandSkill::handle(AiCommandContext context, AiCommandRequest request) {
  // Not a coroutine itself: it passes its arguments into handleReplay and returns that task, so
  // nothing in this function has to outlive the call.
  return handleReplay(ReplayPageKind::cloud, kCloudRules, context, std::move(request));
}

std::string PlayLocalReplayAiCommandSkill::description() const {
  return "按设备 ID 或设备名称控制本地回放；operation 为 play 时播放指定时间点，为 stop 时停止播放。";
}

std::optional<OrderedJson> PlayLocalReplayAiCommandSkill::schema() const {
  return objectSchema(replaySchemaProperties(true));
}

QCoro::Task<AiCommandResponse> PlayLocalReplayAiCommandSkill::handle(AiCommandContext context, AiCommandRequest request) {
  return handleReplay(ReplayPageKind::local, kLocalRules, context, std::move(request));
}

}  // namespace ai_command
