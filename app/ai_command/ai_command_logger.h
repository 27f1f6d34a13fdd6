// The AI command log: one JSON line per step of every command and per start and stop
// of the pipe server, in "KQLog/AiCommand/AiCommand-<date>.log" of the app-data
// folder. The file is fixed on first use and kept for the logger's life. Bounded as the
// app's other logs are: a file past the size limit starts again empty, and a request's
// text is logged as a prefix of at most kRawPrefixBytes.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ai_command/ai_command_request.h"
#include "core/clock.h"

namespace ai_command {

class AiCommandLogger {
 public:
  static constexpr size_t kRawPrefixBytes = 4096;

  // `maxFileSize`: the app logs' limit unless a test asks for a smaller one.
  explicit AiCommandLogger(std::function<QString()> appDataPath, int64_t maxFileSize = defaultMaxFileSize());
  static int64_t defaultMaxFileSize();

  // Makes the folder and fixes the dated file. Throws std::runtime_error.
  void ensureInitialized();
  // Appends {"time", "requestId", "stage", "message", "details"} as one line in one
  // write. Throws std::runtime_error when the line cannot be written.
  void write(const OrderedJson& details, const std::string& message, const std::string& requestId,
             const std::string& stage);
  std::optional<std::string> currentLogPath() const;
  // The request's text as the log keeps it: "raw", and when it is longer than the
  // prefix its whole length in bytes as "rawBytes" (the prefix never ends inside a
  // UTF-8 sequence).
  static void putRawText(OrderedJson& details, const std::string& raw);

  static QString fileNameFor(const QDate& date);  // "AiCommand-2025-03-07.log"
  // Local ISO time with milliseconds, and microseconds when not zero.
  static std::string timeText(core::PreciseTime time);

 private:
  std::function<QString()> appDataPath_;
  int64_t maxFileSize_;
  std::optional<QString> logFile_;
};

}  // namespace ai_command
