#include "pages/chrome/ai_command_labels.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ai_command/ai_command_records.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {
namespace {

using shell::trKey;
using shell::trNoop;

struct OperationName {
  std::string_view action;
  const char* label;
};

constexpr std::array<OperationName, 8> kOperations = {{
    {"open_live", trNoop("直播预览")},
    {"play_cloud_replay", trNoop("云回放")},
    {"play_local_replay", trNoop("本地回放")},
    {"get_device_status", trNoop("查询状态")},
    {"list_devices", trNoop("设备列表")},
    {"save_snapshot", trNoop("保存快照")},
    {"list_skills", trNoop("查询技能")},
    {"invalid_request", trNoop("解析指令")},
}};

// The fixed messages of the service's and the skills' replies, so that the translation
// tables hold them; the lookup itself goes by the record's text.
[[maybe_unused]] constexpr std::array<const char*, 43> kFixedReplyMessages = {
    trNoop("当前品牌暂不支持外部 AI 控制。"),
    trNoop("当前登录用户未开启外部 AI 控制。"),
    trNoop("用户未登录，无法读取设备列表。"),
    trNoop("用户未登录，无法读取设备状态。"),
    trNoop("缺少 deviceId 或 deviceName。"),
    trNoop("设备名称匹配到多个候选，请指定 deviceId 或更完整名称。"),
    trNoop("未找到指定的 NVR 通道。"),
    trNoop("普通设备不支持 channel，请去掉 channel 后重试。"),
    trNoop("设备列表已获取。"),
    trNoop("设备模块尚未初始化，请先进入主界面。"),
    trNoop("设备状态已获取。"),
    trNoop("用户未登录，无法保存设备快照。"),
    trNoop("快照 source 只支持 device、cloud_replay 或 local_replay。"),
    trNoop("NVR 类型设备暂不支持云回放快照。"),
    trNoop("NVR 设备抓取快照必须指定 channel。"),
    trNoop("NVR 设备本地回放快照必须指定 channel。"),
    trNoop("回放快照 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"),
    trNoop("目标设备不支持设备快照命令。"),
    trNoop("设备未连接成功，无法抓取快照。"),
    trNoop("连接设备失败，无法抓取快照。"),
    trNoop("未找到可用缓存快照。"),
    trNoop("设备未返回可用快照。"),
    trNoop("快照抓取成功，但保存到本地目录失败。"),
    trNoop("快照已保存。"),
    trNoop("云回放当前没有可抓取的视频帧。"),
    trNoop("本地回放当前没有可抓取的视频帧。"),
    trNoop("云回放抓帧失败。"),
    trNoop("本地回放抓帧失败。"),
    trNoop("用户未登录，无法播放云回放。"),
    trNoop("用户未登录，无法播放本地回放。"),
    trNoop("云回放 operation 只支持 play 或 stop。"),
    trNoop("本地回放 operation 只支持 play 或 stop。"),
    trNoop("云回放 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"),
    trNoop("本地回放 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"),
    trNoop("播放云回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。"),
    trNoop("播放本地回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。"),
    trNoop("客户端主界面尚未初始化，请先进入主界面。"),
    trNoop("云回放不支持 channel 参数，请直接指定普通设备。"),
    trNoop("NVR 设备本地回放必须指定 channel。"),
    trNoop("云回放模块尚未初始化，请先进入主界面后重试。"),
    trNoop("本地回放模块尚未初始化，请先进入主界面后重试。"),
    trNoop("云回放已开始播放，声音设置已应用。"),
    trNoop("本地回放已开始播放，声音设置已应用。"),
};

}  // namespace

QString AiCommandLabels::_statusLabel(const std::string& status) {
  if (status == "success") return trKey("成功");
  if (status == "failed") return trKey("失败");
  return trKey("已接收");
}

QColor AiCommandLabels::_statusColor(const std::string& status) {
  if (status == "success") return QColor::fromRgba(kSuccessColor);
  if (status == "failed") return QColor::fromRgba(kFailedColor);
  return colourOf(currentTheme().primary);
}

QString AiCommandLabels::_operationLabel(const std::string& action) {
  for (const auto& entry : kOperations) {
    if (entry.action == action) return trKey(entry.label);
  }
  return trKey("执行指令");
}

QString AiCommandLabels::_formatRecordTime(const QDateTime& receivedAt) {
  return receivedAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

std::string AiCommandLabels::recordKey(const ai_command::AiCommandReceivedRecord& record) {
  const int64_t micros = record.receivedAt.toMSecsSinceEpoch() * 1000;
  return record.requestId + "_" + std::to_string(micros) + "_" + record.status + "_" + record.code;
}

QColor colourAtOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return colour;
}

QString AiCommandLabels::recordMessage(const std::string& message) { return trKey(message); }

}  // namespace pages
