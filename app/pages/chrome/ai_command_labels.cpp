#include "pages/chrome/ai_command_labels.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "ai_command/ai_command_records.h"
#include "pages/chrome/theme_access.h"
#include "translations/app_translation_service.h"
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

// The replies' messages that a skill composes from parts (the page's name and the rest), so
// that the translation tables hold them whole; every other message is marked where it is
// written. The lookup itself goes by the record's text.
[[maybe_unused]] constexpr std::array<const char*, 6> kComposedReplyMessages = {
    trNoop("NVR 设备抓取快照必须指定 channel。"),
    trNoop("NVR 设备本地回放快照必须指定 channel。"),
    trNoop("云回放当前没有可抓取的视频帧。"),
    trNoop("本地回放当前没有可抓取的视频帧。"),
    trNoop("云回放抓帧失败。"),
    trNoop("本地回放抓帧失败。"),
};

// A key that a reply's message starts with and that introduces a detail ("未知 AI 指令: "
// and the action).
bool introducesDetail(std::string_view key) { return key.ends_with(": "); }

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

QString AiCommandLabels::recordMessage(const std::string& message) {
  const shell::TranslationTable* keys = shell::AppTranslationService::keys().table("zh_CN");
  if (keys == nullptr || message.empty() || keys->count(message)) return trKey(message);
  std::string_view best;
  for (const auto& entry : *keys) {
    const std::string& key = entry.first;
    if (key.size() > best.size() && introducesDetail(key) && std::string_view(message).starts_with(key)) best = key;
  }
  if (best.empty()) return QString::fromStdString(message);
  return trKey(best) + QString::fromStdString(message.substr(best.size()));
}

}  // namespace pages
