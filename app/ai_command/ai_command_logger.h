// The AI command log: one JSON line per step of every command and per start and stop
// of the pipe server, in "KQLog/AiCommand/AiCommand-<date>.log" of the app-data
// folder. The file is fixed on first use and kept for the logger's life.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ai_command/ai_command_request.h"
#include "core/clock.h"

namespace ai_command {

class AiCommandLogger {
 public:
  explicit AiCommandLogger(std::function<QString()> appDataPath);

  // Makes the folder and fixes the dated file. Throws std::runtime_error.
  void ensureInitialized();
  // Appends {"time", "requestId", "stage", "message", "details"} as one line in one
  // write. Throws std::runtime_error when the line cannot be written.
  void write(const OrderedJson& details, const std::string& message, const std::string& requestId,
             const std::string& stage);
  std::optional<std::string> currentLogPath() const;

  static QString fileNameFor(const QDate& date);  // "AiCommand-2025-03-07.log"
  // Local ISO time with milliseconds, and microseconds when not zero.
  static std::string timeText(core::PreciseTime time);

 private:
  std::function<QString()> appDataPath_;
  std::optional<QString> logFile_;
};

}  // namespace ai_command
