#include "device/commands/detect/detect_request.h"

#include <QCoroTask>

#include "device/commands/command_request.h"
#include "device/records/record_values.h"

namespace device::detect {

CgiBuilder transCmd(int cmd, int command) {
  CgiBuilder builder("trans_cmd_string.cgi");
  builder.add("cmd", cmd).add("command", command);
  return builder;
}

ReplyFilter transReply(int cmd, int command, std::string extra) {
  return [cmdPart = "cmd=" + std::to_string(cmd) + ";", commandPart = "command=" + std::to_string(command) + ";",
          extra = std::move(extra)](int id, const std::vector<uint8_t>& data) {
    if (id != kTransCmdId) return false;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return text.find(cmdPart) != std::string_view::npos && text.find(commandPart) != std::string_view::npos &&
           (extra.empty() || text.find(extra) != std::string_view::npos);
  };
}

QCoro::Task<std::optional<ReplyMap>> request(CameraDevice& device, std::optional<std::string> text,
                                             ReplyFilter filter, std::chrono::seconds wait) {
  return requestMap(device, std::move(text), std::move(filter), {.writeTimeout = wait, .replyWait = wait});
}

bool resultZero(const ReplyMap& map) { return map.value("result") == "0"; }

bool statusOrResultZero(const ReplyMap& map) {
  if (map.value("status") == "0") return true;
  return resultZero(map);
}

int numberOrZero(const ReplyMap& map, std::string_view name, std::string_view record) {
  const std::string* text = map.find(name);
  if (!text) return 0;
  const auto value = parseInt(*text);
  if (!value) logBadValue(record, name, *text);
  return value.value_or(0);
}

std::optional<int> carriedNumber(const ReplyMap& map, std::string_view name, bool* bad) {
  const std::string* text = map.find(name);
  if (!text) return std::nullopt;
  const auto value = parseInt(*text);
  if (!value && bad) *bad = true;
  return value;
}

std::optional<std::string> withoutTrailingAmp(std::optional<std::string> text) {
  if (text && text->ends_with('&')) text->pop_back();
  return text;
}

}  // namespace device::detect
