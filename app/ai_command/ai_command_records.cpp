#include "ai_command/ai_command_records.h"

namespace ai_command {

void addRecord(std::vector<AiCommandReceivedRecord>& records, AiCommandReceivedRecord record) {
  records.insert(records.begin(), std::move(record));
  if (records.size() > kMaxReceivedRecords) records.resize(kMaxReceivedRecords);
}

AiCommandReceivedRecord receivedRecord(const AiCommandRequest& request, const std::string& raw, QDateTime at) {
  return {request.requestId, request.action, std::move(at), request.payload, raw, "received", "received", "已接收",
          std::nullopt, std::nullopt};
}

AiCommandReceivedRecord invalidRecord(const std::string& raw, const AiCommandResponse& response, QDateTime at) {
  return {response.requestId, "invalid_request", std::move(at), OrderedJson::object(), raw, "failed",
          response.code,      response.message,  response.elapsedMs, response.logPath};
}

bool completeRecord(std::vector<AiCommandReceivedRecord>& records, const std::string& requestId,
                    const QDateTime& receivedAt, const AiCommandResponse& response) {
  for (auto& record : records) {
    if (record.requestId != requestId || record.receivedAt != receivedAt) continue;
    record.status = response.ok ? "success" : "failed";
    record.code = response.code;
    record.message = response.message;
    if (response.elapsedMs) record.elapsedMs = response.elapsedMs;
    if (response.logPath) record.logPath = response.logPath;
    return true;
  }
  return false;
}

}  // namespace ai_command
