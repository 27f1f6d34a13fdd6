// The words and colours the AI command icon, its records dialog and its toast show for
// a received command: its status, what kind of operation its action is, its time, and
// the key that says whether its result was toasted already.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <string>

namespace ai_command {
struct AiCommandReceivedRecord;
}

namespace pages {

struct AiCommandLabels {
  static constexpr uint32_t kSuccessColor = 0xFF4CAF50;
  static constexpr uint32_t kFailedColor = 0xFFFF5252;

  // "成功", "失败", else "已接收" (translated).
  static QString _statusLabel(const std::string& status);
  // Green, red accent, else the theme's primary colour.
  static QColor _statusColor(const std::string& status);
  // "直播预览", "云回放", ... for the known actions, else "执行指令" (translated).
  static QString _operationLabel(const std::string& action);
  // hh:mm:ss in local time.
  static QString _formatRecordTime(const QDateTime& receivedAt);
  // requestId _ receivedAt in microseconds _ status _ code.
  static std::string recordKey(const ai_command::AiCommandReceivedRecord& record);
  // A reply's message in the UI language: a whole key translated; else the longest key
  // ending in ": " that it starts with, translated, and the rest (a name, an action) as
  // sent; else the message as sent.
  static QString recordMessage(const std::string& message);
};

// `colour` at an opacity of 0 to 1.
QColor colourAtOpacity(QColor colour, double opacity);

}  // namespace pages
