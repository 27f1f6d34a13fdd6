// The commands the service received, newest first, at most 50: what the title bar's
// records show.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai_command/ai_command_response.h"

namespace ai_command {

struct AiCommandReceivedRecord {
  std::string requestId;
  std::string action;
  QDateTime receivedAt;
  OrderedJson payload = OrderedJson::object();
  std::string rawCommand;
  std::string status;  // "received", "success" or "failed"
  std::string code;
  std::string message;
  std::optional<int64_t> elapsedMs;
  std::optional<std::string> logPath;
};

inline constexpr size_t kMaxReceivedRecords = 50;

// Puts `record` first and keeps the newest kMaxReceivedRecords.
void addRecord(std::vector<AiCommandReceivedRecord>& records, AiCommandReceivedRecord record);
// The record of a request as it arrives.
AiCommandReceivedRecord receivedRecord(const AiCommandRequest& request, const std::string& raw, QDateTime at);
// The record of a line that was not a command.
AiCommandReceivedRecord invalidRecord(const std::string& raw, const AiCommandResponse& response, QDateTime at);
// Completes the first record of that id and time with the response; false when it is
// gone.
bool completeRecord(std::vector<AiCommandReceivedRecord>& records, const std::string& requestId,
                    const QDateTime& receivedAt, const AiCommandResponse& response);

}  // namespace ai_command
